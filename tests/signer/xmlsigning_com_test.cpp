// clsXMLsigning's COM face: the dual interface through its vtable and through IDispatch by
// DISPID and by name, arguments by reference, and an error that escapes a call.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/object.h"
#include "platform/com/variant_owner.h"
#include "platform/com_services/com_ptr.h"
#include "platform/com_services/creation.h"
#include "platform/com_services/typelib.h"
#include "platform/runtime/error.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "signer/globals.h"
#include "signer/identities.h"
#include "signer/modGeneral.h"
#include "signer/signers.h"
#include "signer/xmlsigning_object.h"
#include "tests/signer/xmlsigning_fixture.h"
#include "tests/support/com_registration.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

// A host's text variable, which a call may replace.
struct HostText {
    // Owns a BSTR copied with an explicit length. ref() exposes the variable itself, so a call can
    // free the string and store a new one. The destructor then frees whatever b holds at that
    // time.
    explicit HostText(std::u16string_view text) : b(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~HostText() { SysFreeString(b); }
    BSTR* ref() { return &b; }
    std::u16string_view view() const { return text::View(b); }
    BSTR b;
};

// Gives each test one object of the class, reached through its dual interface, on top of the base
// COM setup.
class XmlSigningCom : public XmlSigningTest {
protected:
    void SetUp() override {
        XmlSigningTest::SetUp();
        // The object is created directly rather than through registration. Because this is an
        // ASSERT inside SetUp, a creation failure stops the test before its body runs.
        ASSERT_EQ(com::CreateObject<signer::XMLsigningObject>(signer_ids::kInterfaceIid, object_.put_void()), S_OK);
    }
    void TearDown() override {
        // The object must be released before the base TearDown calls CoUninitialize.
        object_ = nullptr;
        XmlSigningTest::TearDown();
    }

    // IDispatch::Invoke as a script host calls it: arguments given first to last, each a host
    // variable passed by reference.
    HRESULT Invoke(DISPID id, std::vector<VARIANTARG> args, VARIANT* result, EXCEPINFO* info = nullptr) {
        // DISPPARAMS holds the arguments last to first, so the list is reversed. For example,
        // {document, keyStore} is passed as {keyStore, document}.
        std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        EXCEPINFO ignored{};
        // A local EXCEPINFO is passed when the caller gives none, so the call always has somewhere
        // to write. Its strings are freed here. A caller that supplies its own info must free them
        // itself.
        HRESULT hr = object_->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, info ? info : &ignored, nullptr);
        if (info == nullptr) {
            SysFreeString(ignored.bstrSource);
            SysFreeString(ignored.bstrDescription);
        }
        return hr;
    }
    // On failure, returns DISPID_UNKNOWN and records a test failure that names the member.
    DISPID IdOf(const char16_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(object_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << Utf8(name);
        return id;
    }
    // Passes the host variable by reference without handing over ownership. A callee that replaces
    // the string writes the new one into *variable.
    static VARIANTARG RefText(BSTR* variable) {
        VARIANTARG v;
        VariantInit(&v);
        v.vt = VT_BSTR | VT_BYREF;
        v.pbstrVal = variable;
        return v;
    }

    com::ComPtr<_clsXMLsigning> object_;
};

// The names are given in mixed case, yet each resolves to the same DISPID, so the name lookup
// ignores case.
TEST_F(XmlSigningCom, MembersByNameAndDispid) {
    EXPECT_EQ(signer::XMLsigningObject::Map().Check(), "");
    EXPECT_EQ(IdOf(u"SetTRaceFlag"), 0x60030000);
    EXPECT_EQ(IdOf(u"xmlsign"), 0x60030001);
    EXPECT_EQ(IdOf(u"GETERRORCODE"), 0x60030002);
    com::ComPtr<IDispatch> dispatch;
    // The dual interface must also answer a QueryInterface for plain IDispatch.
    EXPECT_EQ(object_->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);
}

TEST_F(XmlSigningCom, SetTRaceFlagSwitchesTracingOnAndLeavesItsArgumentAlone) {
    VARIANT_BOOL flag = VARIANT_FALSE, result = VARIANT_FALSE;
    // Checked through the vtable: the result is true, the by-reference flag stays false, and the
    // global trace switch is turned on.
    ASSERT_EQ(object_->SetTRaceFlag(&flag, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_TRUE(signer::gblnTrace);

    // Clears the global switch so the IDispatch path below has to set it again for the check to
    // pass.
    signer::gblnTrace = false;
    VARIANTARG arg;
    VariantInit(&arg);
    arg.vt = VT_BOOL | VT_BYREF;
    arg.pboolVal = &flag;
    com::Variant out;
    // The same call made through Invoke, with a VT_BOOL | VT_BYREF argument, returns a VT_BOOL
    // result.
    ASSERT_EQ(Invoke(IdOf(u"SetTRaceFlag"), {arg}, out.put()), S_OK);
    EXPECT_EQ(out.get().vt, VT_BOOL);
    EXPECT_EQ(out.get().boolVal, VARIANT_TRUE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_TRUE(signer::gblnTrace);
}

// Both ways in replace the host's variable with the document that carries the Id, and the
// status code is the same one that getErrorCode reads.
TEST_F(XmlSigningCom, XMLSignReplacesTheHostsVariableThroughEitherPath) {
    // The first pass calls through the vtable, the second through IDispatch. The status and the
    // global are reset at the start of each pass.
    for (bool dispatch : {false, true}) {
        SCOPED_TRACE(dispatch ? "IDispatch" : "vtable");
        signer::glngErrorNumber = 0;
        // Forces creation of the signer to fail. The call therefore returns an empty text, yet the
        // document already carries the Id added by the reference step.
        signer::SetSignerCreationErrorForTesting(runtime::Error(429, u"cannot create"));
        HostText document(u"<doc/>"), keyStore(u"SMARTCARD");
        com::BStr result;
        if (dispatch) {
            com::Variant out;
            ASSERT_EQ(Invoke(signer_ids::dispidXMLSign, {RefText(document.ref()), RefText(keyStore.ref())},
                             out.put()),
                      S_OK);
            EXPECT_EQ(out.get().vt, VT_BSTR);
            EXPECT_EQ(text::View(out.get().bstrVal), u"");
        } else {
            ASSERT_EQ(object_->XMLSign(document.ref(), keyStore.ref(), result.put()), S_OK);
            EXPECT_EQ(result.view(), u"");
        }
        // Clears the forced failure before the checks below.
        signer::SetSignerCreationErrorForTesting(std::nullopt);
        // A result of 0 from rfind at position 0 means the replaced text begins with the root
        // element and the new Id.
        EXPECT_EQ(Utf8(document.view()).rfind("<doc Id=\"#", 0), 0u) << Utf8(document.view());
        // The key-store variable is also passed by reference but must come back unchanged.
        EXPECT_EQ(keyStore.view(), u"SMARTCARD");
        LONG code = 0;
        ASSERT_EQ(object_->getErrorCode(&code), S_OK);
        EXPECT_EQ(code, 909);
        com::Variant viaDispatch;
        // Through IDispatch the status arrives as VT_I4, with the same value the vtable call gave.
        ASSERT_EQ(Invoke(signer_ids::dispidGetErrorCode, {}, viaDispatch.put()), S_OK);
        EXPECT_EQ(viaDispatch.get().vt, VT_I4);
        EXPECT_EQ(viaDispatch.get().lVal, 909);
    }
}

// An error log that cannot be written, on the failure path of a step, fails the whole call.
TEST_F(XmlSigningCom, AnErrorThatEscapesAStepFailsTheCall) {
    // First probes what writing the error log throws in this state, so the expected HRESULT and
    // description come from the same error that XMLSign meets.
    testing_support::ScopedPrefix noDomClass;
    LoseFolder();
    LONG number = 0;
    std::u16string description;
    try {
        signer::modGeneral::LogError(909, u"probe");
    } catch (const runtime::Error& e) {
        number = e.Number();
        description = e.Description();
    }
    ASSERT_NE(number, 0);
    // The test pins only the upper 16 bits of the mapped HRESULT, not how its lower half is
    // formed.
    const HRESULT expected = signer::ErrorResult(number);
    EXPECT_EQ(static_cast<unsigned>(expected) & 0xFFFF0000u, 0x800A0000u);

    HostText document(u"<doc/>"), keyStore(u"SMARTCARD");
    com::BStr result;
    // Through the vtable, the error is returned as the call's HRESULT, and no result string is
    // allocated.
    EXPECT_EQ(object_->XMLSign(document.ref(), keyStore.ref(), result.put()), expected);
    EXPECT_EQ(result.get(), nullptr);

    EXCEPINFO info{};
    com::Variant out;
    // Through IDispatch, the same error is reported as DISP_E_EXCEPTION, with the HRESULT in scode
    // and the probed description in EXCEPINFO.
    EXPECT_EQ(Invoke(IdOf(u"XMLSign"), {RefText(document.ref()), RefText(keyStore.ref())}, out.put(), &info),
              DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, expected);
    EXPECT_EQ(text::View(info.bstrDescription), description);
    EXPECT_EQ(text::View(info.bstrSource), u"signer");
    // The caller passed its own EXCEPINFO, so it frees these strings; the helper frees only its
    // local one.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    EXPECT_EQ(signer::glngErrorNumber, 909);  // set before the log was tried
}

// The type library in the module's resources, as a host that binds early reads it: the dual
// interface, hidden, with its three members, and the creatable class that implements it.
TEST(SignerTypeLib, TheDualInterfaceAndTheCreatableClass) {
    com::ComPtr<ITypeLib> lib;
    // Loads the type library embedded in the module file itself.
    ASSERT_EQ(LoadTypeLib(text::FromUtf8(testing_support::BuildPath("lib/signer.so")).c_str(), lib.put()), S_OK);
    TLIBATTR* libAttr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&libAttr), S_OK);
    EXPECT_EQ(GuidToString(libAttr->guid), GuidToString(signer_ids::kTypeLibId));
    EXPECT_EQ(libAttr->wMajorVerNum, 1);
    EXPECT_EQ(libAttr->wMinorVerNum, 0);
    lib->ReleaseTLibAttr(libAttr);
    // Expected attributes for each type: the interface is dual and hidden with three functions;
    // the coclass is creatable and has no functions.
    const struct {
        GUID guid;
        TYPEKIND kind;
        WORD flags;
        WORD funcs;
    } rows[] = {
        {signer_ids::kInterfaceIid, TKIND_DISPATCH,
         com::TYPEFLAG_FHIDDEN | com::TYPEFLAG_FDUAL | com::TYPEFLAG_FOLEAUTOMATION | com::TYPEFLAG_FDISPATCHABLE, 3},
        {signer_ids::kClassClsid, TKIND_COCLASS, com::TYPEFLAG_FCANCREATE, 0},
    };
    for (const auto& r : rows) {
        com::ComPtr<ITypeInfo> info;
        ASSERT_EQ(lib->GetTypeInfoOfGuid(r.guid, info.put()), S_OK) << GuidToString(r.guid);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        EXPECT_EQ(attr->typekind, r.kind) << GuidToString(r.guid);
        EXPECT_EQ(attr->wTypeFlags, r.flags) << GuidToString(r.guid);
        EXPECT_EQ(attr->cFuncs, r.funcs) << GuidToString(r.guid);
        info->ReleaseTypeAttr(attr);
    }
    // The members by DISPID: name, parameter count and result type.
    com::ComPtr<ITypeInfo> iface;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(signer_ids::kInterfaceIid, iface.put()), S_OK);
    // GetFuncDesc is read by index 0..2, so the rows must follow the interface's own member order.
    const struct {
        MEMBERID id;
        const char* name;
        SHORT params;
        VARTYPE result;
    } members[] = {
        {0x60030000, "SetTRaceFlag", 1, VT_BOOL},
        {0x60030001, "XMLSign", 2, VT_BSTR},
        {0x60030002, "getErrorCode", 0, VT_I4},
    };
    for (UINT i = 0; i < std::size(members); ++i) {
        FUNCDESC* f = nullptr;
        ASSERT_EQ(iface->GetFuncDesc(i, &f), S_OK);
        EXPECT_EQ(f->memid, members[i].id) << members[i].name;
        EXPECT_EQ(f->cParams, members[i].params) << members[i].name;
        EXPECT_EQ(f->elemdescFunc.tdesc.vt, members[i].result) << members[i].name;
        BSTR name = nullptr;
        UINT count = 0;
        // With one slot, GetNames returns only the member's name and no parameter names.
        ASSERT_EQ(iface->GetNames(f->memid, &name, 1, &count), S_OK);
        EXPECT_EQ(Utf8(text::View(name)), members[i].name);
        SysFreeString(name);
        iface->ReleaseFuncDesc(f);
    }
}

// An object of the registered module describes its interface through IDispatch too, from the
// module's own type library.
TEST(SignerTypeLib, AnObjectGivesTheTypeInformationOfItsInterface) {
    // Under a fresh prefix, the DOM and signer modules are registered, so CoCreateInstance goes
    // through the registration instead of direct creation.
    testing_support::ScopedPrefix prefix;
    testing_support::RegisterModule(testing_support::BuildPath("lib/xmldom.so"));
    testing_support::RegisterModule(testing_support::BuildPath("lib/signer.so"));
    // This is a plain TEST with no fixture, so it starts and stops COM itself.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        com::ComPtr<IDispatch> object;
        ASSERT_EQ(CoCreateInstance(signer_ids::kClassClsid, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IDispatch, object.put_void()),
                  S_OK);
        UINT count = 0;
        EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
        EXPECT_EQ(count, 1u);
        com::ComPtr<ITypeInfo> info;
        ASSERT_EQ(object->GetTypeInfo(0, 0, info.put()), S_OK);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        EXPECT_EQ(GuidToString(attr->guid), GuidToString(signer_ids::kInterfaceIid));
        EXPECT_EQ(attr->cFuncs, 3);
        info->ReleaseTypeAttr(attr);
        com::ComPtr<ITypeInfo> none;
        // Only index 0 exists. A request for index 1 fails and leaves the pointer null.
        EXPECT_EQ(object->GetTypeInfo(1, 0, none.put()), DISP_E_BADINDEX);
        EXPECT_FALSE(none);
    }
    CoUninitialize();
}

}  // namespace

/*
 * Tests the late-binding helpers against a hand-made IDispatch object and a registered component.
 * CallMethod passes arguments to Invoke and returns its result, and ByRefText lets a member write
 * back into a string argument. A failing Invoke becomes an Error whose number and text come from
 * the EXCEPINFO, its deferred fill-in, or the HRESULT itself. CreateObject creates a registered
 * class and still yields an IDispatch when the asked interface is refused. CLng, CStr and CBool
 * convert VARIANTs and raise a type mismatch when conversion fails.
 */
#include "platform/runtime/late_binding.h"

#include <gtest/gtest.h>

#include <functional>

#include "components/base64lib/base64_interface.h"
#include "platform/com/object.h"
#include "platform/com_services/dispatch_object.h"
#include "platform/com_services/creation.h"
#include "platform/runtime/error.h"
#include "platform/text/utf8.h"
#include "tests/support/com_registration.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

// A member that fails the way it is told: with DISP_E_EXCEPTION and an EXCEPINFO, or with a bare
// result. Member 1 echoes its first argument's type and puts "changed" into a text by reference.
class Member : public com::DispatchObject<IDispatch> {
public:
    // Returned by every Invoke; DISP_E_EXCEPTION also copies exception into the caller's
    // EXCEPINFO.
    HRESULT hr = S_OK;
    EXCEPINFO exception{};
    // When not empty, Invoke installs FillIn as the deferred fill-in, so the description reaches
    // the caller only through pfnDeferredFillIn.
    std::u16string deferredDescription;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return com::QueryFrom(iid, object, {{IID_IDispatch, this}});
    }
    // The tests give CallMethod member numbers directly, so name lookup is left unimplemented.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                   UINT*) override {
        if (hr == DISP_E_EXCEPTION) {
            *info = exception;
            // The caller gets its own copy because it frees the EXCEPINFO strings, while the test
            // keeps the original in its BStr.
            info->bstrDescription = exception.bstrDescription ? SysAllocString(exception.bstrDescription) : nullptr;
            if (!deferredDescription.empty()) info->pfnDeferredFillIn = &FillIn;
            // Kept in a static because FillIn is a plain function pointer with no object to read
            // from.
            s_deferred = deferredDescription;
        }
        if (FAILED(hr)) return hr;
        // Member 1 with two arguments is the echo case; any other call that has not failed
        // succeeds and returns no result.
        if (id == 1 && params->cArgs == 2) {
            // Arguments arrive last first: rgvarg[1] is the first.
            result->vt = VT_I4;
            // Returns the first argument's type tag, which is VT_BYREF | VT_BSTR when it was
            // passed through ByRefText.
            result->lVal = params->rgvarg[1].vt;
            BSTR* slot = params->rgvarg[1].pbstrVal;
            // The old string is freed before it is replaced, because the by-reference slot owns
            // it.
            SysFreeString(*slot);
            *slot = SysAllocString(u"changed");
        }
        return S_OK;
    }

private:
    static HRESULT FillIn(EXCEPINFO* info) {
        info->bstrDescription = SysAllocString(s_deferred.c_str());
        // A distinct scode shows that the number comes from the fill-in, not from the EXCEPINFO
        // first given.
        info->scode = static_cast<HRESULT>(0x80040001u);
        return S_OK;
    }
    static inline std::u16string s_deferred;
};

// Runs step and returns the Error it raised, converted by CurrentError; a step that raises nothing
// is recorded as a test failure.
runtime::Error ErrorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        return runtime::CurrentError();
    }
    ADD_FAILURE() << "no error raised";
    return runtime::Error(0, u"");
}

TEST(LateBinding, ArgumentsTravelInOrderAndTextsByReference) {
    com::ComPtr<Member> member(new Member);
    runtime::ByRefText first(u"first");
    runtime::ByRefText second(u"second");
    // The arguments are given in source order, and Member reads rgvarg[1] as the first, so
    // reversing them would change second instead.
    com::Variant result = runtime::CallMethod(member.get(), 1, {first.Arg(), second.Arg()});
    EXPECT_EQ(result.get().lVal, VT_BYREF | VT_BSTR);
    EXPECT_EQ(first.Value(), u"changed");
    // second is untouched, which shows only the first argument's slot was written.
    EXPECT_EQ(second.Value(), u"second");
}

TEST(LateBinding, AFailedMemberRaisesItsNumberAndDescription) {
    struct Case {
        const char* name;
        HRESULT hr;
        HRESULT scode;
        WORD wCode;
        const char16_t* description;
        const char16_t* deferred;
        LONG number;
        std::u16string expected;
    };
    // A nonzero scode is the number; with scode 0 the wCode (1001) is used. Without a description
    // the HRESULT's system text appears; a deferred fill-in supplies both number and text. A bare
    // failure uses the HRESULT and its text.
    const Case cases[] = {
        {"exception with scode", DISP_E_EXCEPTION, E_FAIL, 0, u"Card removed", u"", E_FAIL, u"Card removed"},
        {"exception with wCode", DISP_E_EXCEPTION, 0, 1001, u"Bad token", u"", 1001, u"Bad token"},
        {"exception without text", DISP_E_EXCEPTION, E_ACCESSDENIED, 0, nullptr, u"", E_ACCESSDENIED,
         u"Access is denied"},
        {"deferred fill-in", DISP_E_EXCEPTION, 0, 0, nullptr, u"Filled in later", static_cast<HRESULT>(0x80040001u),
         u"Filled in later"},
        {"bare failure", DISP_E_MEMBERNOTFOUND, 0, 0, nullptr, u"", DISP_E_MEMBERNOTFOUND, u"Member not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        com::ComPtr<Member> member(new Member);
        member->hr = c.hr;
        member->exception.scode = c.scode;
        member->exception.wCode = c.wCode;
        // The BStr owns the description for the whole case; Member hands out a copy on each
        // Invoke.
        com::BStr description(c.description ? std::u16string_view(c.description) : std::u16string_view());
        member->exception.bstrDescription = c.description ? description.get() : nullptr;
        member->deferredDescription = c.deferred;
        // Id 2 has no echo branch, so only the configured failure decides the outcome.
        runtime::Error e = ErrorOf([&] { runtime::CallMethod(member.get(), 2); });
        EXPECT_EQ(e.Number(), c.number);
        EXPECT_EQ(e.Description(), c.expected);
    }
}

// A class that does not answer the interface asked for is still reached through IDispatch; one
// that cannot be created raises the object model's number with the reason in its text.
TEST(LateBinding, CreatesThroughTheAskedInterfaceOrIDispatch) {
    // The component is registered before COM starts, so CreateObject can find its class.
    testing_support::ScopedPrefix prefix;
    testing_support::RegisterModule(testing_support::BuildPath("lib/Base64Lib.so"));
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const CLSID clsid = MakeGuid(base64lib::kClsid);
    // The second IID is one the class does not answer, so it tests the IDispatch fallback; both
    // objects must know EncodeFile.
    for (const char* iid : {base64lib::kIid, "{0BADF00D-0000-4000-8000-000000000001}"}) {
        com::ComPtr<IDispatch> object = runtime::CreateObject(clsid, MakeGuid(iid));
        ASSERT_TRUE(object) << iid;
        LPOLESTR names[] = {const_cast<LPOLESTR>(u"EncodeFile")};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << iid;
    }
    // An unregistered CLSID: the error's number is the HRESULT, and its text contains the system
    // message for it.
    runtime::Error e = ErrorOf([] { runtime::CreateObject(MakeGuid("{0BADF00D-0000-4000-8000-000000000002}"), IID_IDispatch); });
    EXPECT_EQ(e.Number(), REGDB_E_CLASSNOTREG);
    EXPECT_NE(text::ToUtf8(e.Description()).find("Class not registered"), std::string::npos) << text::ToUtf8(e.Description());
    CoUninitialize();
}

TEST(LateBinding, ConversionsGoThroughTheObjectModelAndFailAsTypeMismatch) {
    auto text = [](const char16_t* t) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(t);
        return v;
    };
    struct Case {
        const char16_t* text;
        bool converts;
        LONG value;
    };
    // INT32_MIN fits and one past INT32_MAX does not; empty text and trailing letters fail, while
    // surrounding spaces are accepted.
    const Case cases[] = {
        {u"418", true, 418},         {u"-2147483647", true, -2147483647}, {u"-2147483648", true, INT32_MIN},
        {u"2147483648", false, 0},   {u"", false, 0},                     {u"12a", false, 0},
        {u" 0 ", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.text));
        VARIANT v = text(c.text);
        if (c.converts) {
            EXPECT_EQ(runtime::CLng(v), c.value);
        } else {
            runtime::Error e = ErrorOf([&] { runtime::CLng(v); });
            EXPECT_EQ(e.Number(), runtime::kErrTypeMismatch);
            EXPECT_EQ(e.Description(), u"Type mismatch");
        }
        // Frees the BSTR that the text lambda allocated for this case.
        VariantClear(&v);
    }
    VARIANT b;
    VariantInit(&b);
    b.vt = VT_BOOL;
    b.boolVal = VARIANT_TRUE;
    EXPECT_EQ(runtime::CStr(b), u"True");
    EXPECT_TRUE(runtime::CBool(b));
    // A null BSTR reads as empty text for CStr, but CBool cannot convert it and raises a type
    // mismatch.
    VARIANT nullText = text(nullptr);
    EXPECT_EQ(runtime::CStr(nullText), u"");
    EXPECT_EQ(ErrorOf([&] { runtime::CBool(nullText); }).Number(), runtime::kErrTypeMismatch);
}

}  // namespace

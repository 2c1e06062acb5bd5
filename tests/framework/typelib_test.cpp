// Type library loading and registration failures, and registration of a library described here.
#include <gtest/gtest.h>

#include "platform/com_services/com_ptr.h"
#include "platform/com_services/dispatch_object.h"
#include "platform/com_services/typelib.h"
#include "platform/registry/helpers.h"
#include "platform/text/utf8.h"
#include "tests/support/temp_dir.h"

namespace testing_support {
namespace {

namespace reg = registry;
const GUID kLibId = MakeGuid("{11111111-2222-3333-4444-555555555555}");
const IID kIid = MakeGuid("{11111111-2222-3333-4444-666666666666}");

// One member with dispatch id 7, named "Go" with help text "Goes", as GetDocumentation reads back
// below.
const com::MemberDesc kMembers[] = {{7, "Go", VT_BOOL, {}, "Goes"}};
const com::InterfaceDesc kInterfaces[] = {
    {"_DThing", &kIid, com::InterfaceKind::Dispatch, com::TYPEFLAG_FDISPATCHABLE, "The thing", com::List(kMembers)}};
// The version 2.1 and the help text "Thing library" reappear as the TypeLib\{libid}\2.1 key and
// its default value once registered.
const com::TypeLibDesc kLib{"THINGLib", &kLibId, 2, 1, 0, 0, "Thing library", nullptr, com::List(kInterfaces), {}};

// A missing file, a file that is not a module and a real shared library with no type library all
// give TYPE_E_CANTLOADLIBRARY and leave the pointer empty.
TEST(TypeLibrary, FilesWithoutALibraryDoNotLoad) {
    TempDir dir;
    WriteFile(dir.path() / "not-a-module.so", "text");
    for (const std::string& file : {dir.str() + "/missing.so", dir.str() + "/not-a-module.so",
                                    std::string(CS_BUILD_DIR) + "/lib/libchequesign_platform.so"}) {
        com::ComPtr<ITypeLib> lib;
        EXPECT_EQ(LoadTypeLib(text::FromUtf8(file).c_str(), lib.put()), TYPE_E_CANTLOADLIBRARY) << file;
        EXPECT_FALSE(lib);
    }
}

TEST(TypeLibrary, RegistersAndUnregistersOneVersion) {
    ScopedPrefix prefix;
    com::ComPtr<ITypeLib> lib;
    ASSERT_EQ(com::CreateTypeLib(kLib, nullptr, lib.put()), S_OK);
    // Registration writes the version key with the path under 0\win32, HELPDIR, FLAGS and an
    // Interface key named after _DThing.
    ASSERT_EQ(RegisterTypeLib(lib.get(), u"/nowhere/thing.so", u"/help"), S_OK);
    const std::string version = "TypeLib\\{11111111-2222-3333-4444-555555555555}\\2.1";
    EXPECT_EQ(reg::ReadString(HKEY_CLASSES_ROOT, version), "Thing library");
    EXPECT_EQ(reg::ReadString(HKEY_CLASSES_ROOT, version + "\\0\\win32"), "/nowhere/thing.so");
    EXPECT_EQ(reg::ReadString(HKEY_CLASSES_ROOT, version + "\\HELPDIR"), "/help");
    EXPECT_EQ(reg::ReadString(HKEY_CLASSES_ROOT, version + "\\FLAGS"), "0");
    EXPECT_EQ(reg::ReadString(HKEY_CLASSES_ROOT, "Interface\\{11111111-2222-3333-4444-666666666666}"), "_DThing");

    // The registered path is found for any locale, but it does not load.
    com::BStr path;
    ASSERT_EQ(QueryPathOfRegTypeLib(kLibId, 2, 1, 0x0409, path.put()), S_OK);
    EXPECT_EQ(path.ToUtf8(), "/nowhere/thing.so");
    com::ComPtr<ITypeLib> registered;
    // The registered path does not exist, so loading fails after lookup; version 3.0 was never
    // registered and fails at the lookup itself.
    EXPECT_EQ(LoadRegTypeLib(kLibId, 2, 1, 0x0409, registered.put()), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(LoadRegTypeLib(kLibId, 3, 0, 0x0409, registered.put()), TYPE_E_LIBNOTREGISTERED);

    // Removing the only registered version removes the whole TypeLib\{libid} key, so a second call
    // finds nothing.
    ASSERT_EQ(UnRegisterTypeLib(kLibId, 2, 1, 0, SYS_WIN32), S_OK);
    EXPECT_FALSE(reg::KeyExists(HKEY_CLASSES_ROOT, "TypeLib\\{11111111-2222-3333-4444-555555555555}"));
    EXPECT_EQ(UnRegisterTypeLib(kLibId, 2, 1, 0, SYS_WIN32), TYPE_E_LIBNOTREGISTERED);
}

// An instance that records the member the type information called on it, and its arguments.
class Recorder : public com::DispatchObject<IDispatch> {
public:
    DISPID called = DISPID_UNKNOWN;
    WORD calledFlags = 0;
    UINT calledArgs = 0;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return com::QueryFrom(iid, object, {{IID_IDispatch, this}});
    }
    // The type information invokes by dispatch id, so name lookup is never needed here.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        called = id;
        calledFlags = flags;
        // Params may be null when the caller passes no arguments; that counts as 0.
        calledArgs = params != nullptr ? params->cArgs : 0;
        if (result != nullptr) {
            // A VT_BOOL result lets the test see that the instance's result reaches the caller's
            // VARIANT.
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
        }
        return S_OK;
    }
};

TEST(TypeLibrary, TypeInfoInvokesThroughTheInstance) {
    com::ComPtr<ITypeLib> lib;
    ASSERT_EQ(com::CreateTypeLib(kLib, nullptr, lib.put()), S_OK);
    com::ComPtr<ITypeInfo> info;
    ASSERT_EQ(lib->GetTypeInfo(0, info.put()), S_OK);
    com::BStr name, help;
    ASSERT_EQ(info->GetDocumentation(7, name.put(), help.put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(name.ToUtf8(), "Go");
    EXPECT_EQ(help.ToUtf8(), "Goes");
    // With no instance there is nothing to call, so E_INVALIDARG comes back.
    EXPECT_EQ(info->Invoke(nullptr, 7, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);

    // The call reaches the instance's own member 7, with the caller's flags, arguments and result.
    Recorder instance;
    // The instance lives on the stack; this extra reference keeps its count above zero while the
    // type information adds and drops references during Invoke.
    instance.AddRef();
    IDispatch* dispatch = &instance;
    VARIANT argument;
    argument.vt = VT_I4;
    argument.lVal = 5;
    // One positional argument and no named ones: rgvarg, rgdispidNamedArgs, cArgs, cNamedArgs.
    DISPPARAMS params{&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(info->Invoke(dispatch, 7, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(instance.called, 7);
    EXPECT_EQ(instance.calledFlags, DISPATCH_METHOD);
    EXPECT_EQ(instance.calledArgs, 1u);
    EXPECT_EQ(result.vt, VT_BOOL);
    // A member the type information does not describe is refused without calling the instance.
    instance.called = DISPID_UNKNOWN;
    EXPECT_EQ(info->Invoke(dispatch, 8, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(instance.called, DISPID_UNKNOWN);
    // The library describes one interface, so index 1 is out of range.
    EXPECT_EQ(lib->GetTypeInfo(1, info.put()), TYPE_E_ELEMENTNOTFOUND);
}

}  // namespace
}  // namespace testing_support

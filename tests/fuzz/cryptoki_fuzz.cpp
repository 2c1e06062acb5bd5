// The token control against a Cryptoki module that answers from the fuzz input: a whole
// signing run (open the session with a PIN from a UI script, sign, export the certificate,
// close) must end in results and status codes, whatever the module reports.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/interfaces.h"
#include "platform/com_services/com_ptr.h"
#include "platform/loader/loader.h"
#include "platform/registry/helpers.h"
#include "platform/ui/service.h"
#include "signing/identities.h"

namespace {

using Feed = void (*)(const std::uint8_t*, std::size_t);

// Dispatch ids of the control's members, called in this order for each input.
constexpr DISPID kSigning = 1, kGetCertificate = 2, kOpenSession = 3, kCloseSession = 4, kGetErrorCode = 5;

// Set once in LLVMFuzzerInitialize and shared by every input: the module's feed function, the
// control and the UI script's path.
Feed g_feed = nullptr;
IDispatch* g_control = nullptr;
std::string g_script;

// A setup failure stops the whole fuzzer with a message instead of running inputs against half a
// setup.
void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_cryptoki setup: %s\n", what);
    std::abort();
}

// Loads the module and runs its DllRegisterServer, so its classes are in the private registry.
HRESULT Register(const std::string& modulePath) {
    HMODULE module = LoadLibraryA(modulePath.c_str());
    Check(module != nullptr, "cannot load a module to register");
    return loader::Lookup<PFN_DllRegisterServer>(module, "DllRegisterServer")();
}

// Calls a member with text arguments by reference; the result is cleared.
void Call(DISPID id, std::vector<std::u16string> texts = {}) {
    std::vector<BSTR> strings;
    // An explicit length keeps every UTF-16 unit of the text, including any embedded nulls.
    for (const auto& t : texts) strings.push_back(SysAllocStringLen(t.data(), static_cast<UINT>(t.size())));
    std::vector<VARIANT> args(strings.size());
    for (std::size_t i = 0; i < strings.size(); ++i) {
        VariantInit(&args[i]);
        args[i].vt = VT_BSTR | VT_BYREF;
        // IDispatch takes arguments last to first, so with two texts args[0] points at the second
        // ("rsa-sha1") and args[1] at the first.
        args[i].pbstrVal = &strings[strings.size() - 1 - i];
    }
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    UINT argErr = 0;
    // The HRESULT is ignored: any status is an acceptable outcome, as long as the call returns.
    g_control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &info, &argErr);
    VariantClear(&result);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    // Because args point into strings, a BSTR the control replaced through its reference is the
    // one freed here.
    for (BSTR s : strings) SysFreeString(s);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A registry, a current folder for the control's temporary file and a UI script, all private.
    char folder[] = "/tmp/fuzz_cryptoki.XXXXXX";
    // mkdtemp fills in the XXXXXX of folder itself, so folder holds the real path afterwards.
    Check(mkdtemp(folder) != nullptr, "mkdtemp");
    const std::string base = folder;
    setenv("CHEQUESIGN_PREFIX", (base + "/prefix").c_str(), 1);
    Check(chdir(folder) == 0, "chdir");
    g_script = base + "/pin.txt";
    FILE* script = std::fopen(g_script.c_str(), "w");
    Check(script != nullptr, "script");
    // The same PIN entry three times with a retry answer between, so a run that asks again after a
    // failed login still gets a PIN.
    std::fputs("type 201 1234\nclick OK\nanswer retry\ntype 201 1234\nclick OK\nanswer retry\n"
               "type 201 1234\nclick OK\n", script);
    std::fclose(script);

    Check(SUCCEEDED(Register(std::string(CS_BUILD_DIR) + "/lib/Base64Lib.so")), "register Base64Lib");
    // The control reads this value to find its Cryptoki module, here the fuzz module that answers
    // from the input.
    Check(registry::SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\OVREL\\SIGN", "SigningComponent",
                                    CS_FUZZ_CRYPTOKI_MODULE) == ERROR_SUCCESS,
          "module value");
    HMODULE module = LoadLibraryA(CS_FUZZ_CRYPTOKI_MODULE);
    Check(module != nullptr, "load the fuzz module");
    g_feed = loader::Lookup<Feed>(module, "fuzz_p11_feed");
    Check(g_feed != nullptr, "fuzz_p11_feed");

    HMODULE signing = LoadLibraryA((std::string(CS_BUILD_DIR) + "/lib/Signing.so").c_str());
    Check(signing != nullptr, "load Signing.so");
    auto getClassObject = loader::Lookup<PFN_DllGetClassObject>(signing, "DllGetClassObject");
    com::ComPtr<IClassFactory> factory;
    // The control is made once here and reused by every input.
    Check(SUCCEEDED(getClassObject(signing_ids::kControlClsid, IID_IClassFactory, factory.put_void())), "class object");
    Check(SUCCEEDED(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&g_control))),
          "control");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The module reads straight from data, which is valid only during this call; feeding nothing
    // afterwards leaves it exhausted, so any later call gets CKR_DEVICE_ERROR.
    g_feed(data, size);
    // The UI script is set again for each input before the session is opened.
    Check(ui::SetBackend("script:" + g_script), "UI script");
    Call(kOpenSession);
    Call(kSigning, {u"<SignedInfo>text</SignedInfo>", u"rsa-sha1"});
    Call(kGetCertificate);
    Call(kCloseSession);
    Call(kGetErrorCode);
    g_feed(nullptr, 0);
    return 0;
}

// The module's exports: the class object of clsXMLsigning, whether the module may go, and its
// self-registration (the class under its ProgID, the type library and its interface).
#include "platform/com_services/class_module.h"
#include "platform/com_services/typelib.h"
#include "platform/loader/loader.h"
#include "platform/text/utf8.h"
#include "signer/identities.h"
#include "signer/xmlsigning_object.h"

namespace {

using namespace signer_ids;

// Passes the address of a function inside this module, so the path names this DLL rather than the
// host process.
std::string ModulePath() { return loader::ModulePathOf(reinterpret_cast<const void*>(&ModulePath)); }

com::ClassRegistration Registration() {
    // kProgId fills both name fields, and the server file is this module.
    com::ClassRegistration reg{kClassClsid, kProgId, kProgId, ModulePath()};
    reg.typeLib = kTypeLibId;
    // Written as "major.minor", so major 1 and minor 0 give "1.0".
    reg.version = std::to_string(kVerMajor) + "." + std::to_string(kVerMinor);
    return reg;
}

// Loads the type library from the module file itself and registers it under that path; an empty
// path fails before any call is made.
bool RegisterOwnTypeLib() {
    const std::u16string path = text::FromUtf8(ModulePath());
    com::ComPtr<ITypeLib> lib;
    return !path.empty() && SUCCEEDED(LoadTypeLib(path.c_str(), lib.put())) &&
           SUCCEEDED(RegisterTypeLib(lib.get(), path.c_str(), nullptr));
}

bool UnregisterOwnTypeLib() {
    const HRESULT hr = UnRegisterTypeLib(kTypeLibId, kVerMajor, kVerMinor, LOCALE_NEUTRAL, SYS_WIN32);
    // A library that is already absent counts as success, so unregistering twice does not fail.
    return SUCCEEDED(hr) || hr == TYPE_E_LIBNOTREGISTERED;
}

}  // namespace

CS_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return com::ModuleClassObject<signer::XMLsigningObject>(clsid, kClassClsid, iid, object);
}

CS_EXPORT HRESULT DllCanUnloadNow() { return com::CanUnloadNow(); }

CS_EXPORT HRESULT DllRegisterServer() {
    return com::RegistrationExport([] {
        if (!RegisterOwnTypeLib()) return SELFREG_E_TYPELIB;
        if (FAILED(com::RegisterClass(Registration()))) {
            UnregisterOwnTypeLib();  // no half registration left behind
            return SELFREG_E_CLASS;
        }
        return S_OK;
    });
}

CS_EXPORT HRESULT DllUnregisterServer() {
    return com::RegistrationExport([] {
        // The class goes first with its outcome held back, so the type library is removed even if
        // that failed; a type library failure outranks a class failure.
        const bool classGone = SUCCEEDED(com::UnregisterClass(Registration()));
        if (!UnregisterOwnTypeLib()) return SELFREG_E_TYPELIB;
        return classGone ? S_OK : SELFREG_E_CLASS;
    });
}

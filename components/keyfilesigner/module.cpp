// The exports of the key-file signer module: its class object and its self-registration.
#include "components/keyfilesigner/key_file_signer.h"
#include "components/keyfilesigner/keyfilesigner_interface.h"
#include "platform/com/object.h"
#include "platform/com_services/registration.h"
#include "platform/loader/loader.h"

namespace {

com::ClassRegistration Registration() {
    return {MakeGuid(keyfilesigner::kClsid), keyfilesigner::kProgId, "Key-file (PKCS#12) signer",
            loader::ModulePathOf(reinterpret_cast<const void*>(&Registration))};
}

}  // namespace

CS_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    try {
        return com::GetClassObject<keyfilesigner::KeyFileSigner>(clsid, MakeGuid(keyfilesigner::kClsid),
                                                                 iid, object);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

CS_EXPORT HRESULT DllCanUnloadNow() { return com::CanUnloadNow(); }

CS_EXPORT HRESULT DllRegisterServer() {
    try {
        return com::RegisterClass(Registration());
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

CS_EXPORT HRESULT DllUnregisterServer() {
    try {
        return com::UnregisterClass(Registration());
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

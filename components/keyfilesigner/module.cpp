// The exports of the key-file signer module: its class object and its self-registration.
#include "components/keyfilesigner/key_file_signer.h"
#include "components/keyfilesigner/keyfilesigner_interface.h"
#include "platform/com_services/class_module.h"
#include "platform/loader/loader.h"

namespace {

// Built fresh for each register and unregister call; the module path comes from the address of
// this function, so it names the file this code was loaded from.
com::ClassRegistration Registration() {
    return {MakeGuid(keyfilesigner::kClsid), keyfilesigner::kProgId, "Key-file (PKCS#12) signer",
            loader::ModulePathOf(reinterpret_cast<const void*>(&Registration))};
}

}  // namespace

// Serves only KeyFileSigner under kClsid; a thrown bad_alloc becomes E_OUTOFMEMORY and anything
// else E_UNEXPECTED.
CS_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return com::ModuleClassObject<keyfilesigner::KeyFileSigner>(clsid, MakeGuid(keyfilesigner::kClsid), iid, object);
}

CS_EXPORT HRESULT DllCanUnloadNow() { return com::CanUnloadNow(); }

CS_EXPORT HRESULT DllRegisterServer() { return com::RegisterModuleClass(Registration); }

CS_EXPORT HRESULT DllUnregisterServer() { return com::UnregisterModuleClass(Registration); }

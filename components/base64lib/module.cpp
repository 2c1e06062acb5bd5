// The exports of Base64Lib: its class object and its self-registration.
#include "components/base64lib/base64_interface.h"
#include "components/base64lib/base64_object.h"
#include "platform/com_services/class_module.h"
#include "platform/loader/loader.h"

namespace {

// The class ID, ProgID, description and this module's path, found from the address of a function
// inside the module.
com::ClassRegistration Registration() {
    return {MakeGuid(base64lib::kClsid), base64lib::kProgId, "Base64 encoder",
            loader::ModulePathOf(reinterpret_cast<const void*>(&Registration))};
}

}  // namespace

CS_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return com::ModuleClassObject<base64lib::Base64>(clsid, MakeGuid(base64lib::kClsid), iid, object);
}

CS_EXPORT HRESULT DllCanUnloadNow() { return com::CanUnloadNow(); }

// Registration and unregistration both receive the function itself and call it to get the data.
CS_EXPORT HRESULT DllRegisterServer() { return com::RegisterModuleClass(Registration); }

CS_EXPORT HRESULT DllUnregisterServer() { return com::UnregisterModuleClass(Registration); }

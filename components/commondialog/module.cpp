// The exports of the common dialog module: its class object and its self-registration.
#include "components/commondialog/common_dialog.h"
#include "components/commondialog/commondialog_interface.h"
#include "platform/com_services/class_module.h"
#include "platform/loader/loader.h"

namespace {

// The class's registry entry: its CLSID, ProgID, a description and this module's path, found from
// the address of a function inside the module.
com::ClassRegistration Registration() {
    return {MakeGuid(commondialog::kClsid), commondialog::kProgId, "Common dialog (Open file)",
            loader::ModulePathOf(reinterpret_cast<const void*>(&Registration))};
}

}  // namespace

CS_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return com::ModuleClassObject<commondialog::CommonDialog>(clsid, MakeGuid(commondialog::kClsid), iid, object);
}

CS_EXPORT HRESULT DllCanUnloadNow() { return com::CanUnloadNow(); }

// Registering and unregistering take the same Registration function, so both work from one record.
CS_EXPORT HRESULT DllRegisterServer() { return com::RegisterModuleClass(Registration); }

CS_EXPORT HRESULT DllUnregisterServer() { return com::UnregisterModuleClass(Registration); }

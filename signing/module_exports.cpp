// The module's exports: its class objects, whether it may go, and its self-registration.
#include "platform/com/object.h"
#include "platform/com_services/class_module.h"
#include "platform/framework/ole_module.h"
#include "signing/identities.h"

namespace {
// One module state, shared by all four exports.
framework::ModuleState& Module() { return framework::ThisModuleState(); }
}  // namespace

CS_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    // The framework's class-object lookup runs inside com::ClassObjectExport.
    return com::ClassObjectExport([&] { return framework::GetClassObject(Module(), clsid, iid, object); });
}

CS_EXPORT HRESULT DllCanUnloadNow() {
    // S_OK only when both the framework state and the COM layer answer S_OK; any other answer from
    // either gives S_FALSE.
    return framework::CanUnloadNow(Module()) == S_OK && com::CanUnloadNow() == S_OK ? S_OK : S_FALSE;
}

CS_EXPORT HRESULT DllRegisterServer() {
    return com::RegistrationExport([] {
        // Stops at the first step that fails and returns its SELFREG_E code, so the class entries
        // are not written when the type library fails.
        if (!framework::RegisterTypeLib(Module(), signing_ids::kTypeLibId)) return SELFREG_E_TYPELIB;
        if (!framework::UpdateRegistryAll(Module(), true)) return SELFREG_E_CLASS;
        return S_OK;
    });
}

CS_EXPORT HRESULT DllUnregisterServer() {
    return com::RegistrationExport([] {
        // The same two steps in the same order, with false in place of true for the class entries.
        if (!framework::UnregisterTypeLib(signing_ids::kTypeLibId)) return SELFREG_E_TYPELIB;
        if (!framework::UpdateRegistryAll(Module(), false)) return SELFREG_E_CLASS;
        return S_OK;
    });
}

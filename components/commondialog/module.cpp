// The exports of the common dialog module: its class object and its self-registration.
#include "components/commondialog/common_dialog.h"
#include "components/commondialog/commondialog_interface.h"
#include "platform/com/object.h"
#include "platform/com_services/registration.h"
#include "platform/loader/loader.h"

namespace {

com::ClassRegistration Registration() {
    return {MakeGuid(commondialog::kClsid), commondialog::kProgId, "Common dialog (Open file)",
            loader::ModulePathOf(reinterpret_cast<const void*>(&Registration))};
}

}  // namespace

CS_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    try {
        return com::GetClassObject<commondialog::CommonDialog>(clsid, MakeGuid(commondialog::kClsid),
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

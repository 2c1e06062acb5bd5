// The module that serves the XML DOM document class to class creation.
#include <string>

#include "platform/com/boundary.h"
#include "platform/com/interfaces.h"
#include "platform/com_services/class_module.h"
#include "platform/loader/loader.h"
#include "platform/xml/dom_class.h"

namespace {

// The path of the file this function was loaded from, found by its own address.
std::string ThisModulePath() { return loader::ModulePathOf(reinterpret_cast<const void*>(&ThisModulePath)); }

}  // namespace

CS_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return com::ClassObjectExport([&] { return xmldom::GetDocumentClassObject(clsid, iid, object); });
}

// Anything thrown gives S_FALSE, so a failure keeps the module loaded rather than letting it
// unload.
CS_EXPORT HRESULT DllCanUnloadNow() {
    return com::Guarded([] { return xmldom::CanUnloadNow(); }, S_FALSE, S_FALSE);
}

CS_EXPORT HRESULT DllRegisterServer() {
    return com::RegistrationExport([] {
        const std::string path = ThisModulePath();
        // An empty module path fails with SELFREG_E_CLASS without calling RegisterDocumentClass;
        // unregistration does not check it.
        return path.empty() ? SELFREG_E_CLASS : xmldom::RegisterDocumentClass(path);
    });
}

CS_EXPORT HRESULT DllUnregisterServer() {
    return com::RegistrationExport([] { return xmldom::UnregisterDocumentClass(ThisModulePath()); });
}

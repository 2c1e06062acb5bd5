/*
 * Exposes the DOM document class to its COM module: a class object for its CLSID, the unload
 * check, a document forced onto the whole-tree path, and registration built from one shared
 * description.
 */
#include "platform/xml/dom_class.h"

#include "platform/com_services/registration.h"
#include "platform/xml/dom_objects.h"

namespace xmldom {

namespace {

constexpr char kDescription[] = "XML DOM Document";
constexpr char kThreadingModel[] = "Both";

// Register and unregister build the same record, so both act on the same CLSID, ProgID, threading
// model and module path.
com::ClassRegistration Registration(const std::string& modulePath) {
    return {MakeGuid(kDomDocumentClsid), kDomDocumentProgId, kDescription, modulePath, kThreadingModel};
}

}  // namespace

HRESULT GetDocumentClassObject(REFCLSID clsid, REFIID iid, void** object) {
    static const CLSID kClsid = MakeGuid(kDomDocumentClsid);
    return com::GetClassObject<Document>(clsid, kClsid, iid, object);
}

HRESULT CanUnloadNow() { return com::CanUnloadNow(); }

HRESULT CreateWholeTreeDocument(REFIID iid, void** object) {
    return com::CreateObject<Document>(iid, object, true);
}

HRESULT RegisterDocumentClass(const std::string& modulePath) {
    return com::RegisterClass(Registration(modulePath));
}

HRESULT UnregisterDocumentClass(const std::string& modulePath) {
    return com::UnregisterClass(Registration(modulePath));
}

}  // namespace xmldom

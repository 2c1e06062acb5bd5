/*
 * Writes and removes the registry keys of one in-process class under HKEY_CLASSES_ROOT through the
 * registry helpers. RegisterClass writes the ProgID keys, then the CLSID keys. If any write fails,
 * it calls UnregisterClass so that no partial layout is left. UnregisterClass deletes the ProgID
 * tree only when that tree has no CLSID value or names this class. It then tries the CLSID tree
 * whatever happened to the ProgID.
 */
#include "platform/com_services/registration.h"

#include <vector>

#include "platform/registry/helpers.h"

namespace com {
namespace {

LONG SetString(const std::string& path, const char* valueName, const std::string& value) {
    return registry::SetString(HKEY_CLASSES_ROOT, path, valueName, value);
}

// A backslash would make the ProgID a subkey path, so deleting its tree could reach other keys. An
// empty name would address HKEY_CLASSES_ROOT itself. Both calls refuse either.
bool PlainName(const std::string& progId) {
    return !progId.empty() && progId.find('\\') == std::string::npos;
}

}  // namespace

HRESULT RegisterClass(const ClassRegistration& reg) {
    if (!PlainName(reg.progId) || reg.modulePath.empty()) return SELFREG_E_CLASS;
    const std::string clsid = GuidToString(reg.clsid);
    const std::string classKey = "CLSID\\" + clsid;
    const std::string server = classKey + "\\InprocServer32";
    // The && chain stops at the first failed write. The TypeLib and VERSION keys are written only
    // when typeLib holds a value; when it is empty, that part counts as success.
    const bool ok = SetString(reg.progId, nullptr, reg.description) == ERROR_SUCCESS &&
                    SetString(reg.progId + "\\CLSID", nullptr, clsid) == ERROR_SUCCESS &&
                    SetString(classKey, nullptr, reg.description) == ERROR_SUCCESS &&
                    SetString(classKey + "\\ProgID", nullptr, reg.progId) == ERROR_SUCCESS &&
                    SetString(server, nullptr, reg.modulePath) == ERROR_SUCCESS &&
                    SetString(server, "ThreadingModel", reg.threadingModel) == ERROR_SUCCESS &&
                    (!reg.typeLib ||
                     (SetString(classKey + "\\TypeLib", nullptr, GuidToString(*reg.typeLib)) == ERROR_SUCCESS &&
                      SetString(classKey + "\\VERSION", nullptr, reg.version) == ERROR_SUCCESS));
    if (ok) return S_OK;
    UnregisterClass(reg);  // leave no half registration behind
    return SELFREG_E_CLASS;
}

HRESULT UnregisterClass(const ClassRegistration& reg) {
    if (!PlainName(reg.progId)) return SELFREG_E_CLASS;
    const std::string clsid = GuidToString(reg.clsid);
    bool ok = true;
    GUID namedClsid{};
    const std::optional<std::string> named = registry::ReadString(HKEY_CLASSES_ROOT, reg.progId + "\\CLSID");
    // A missing CLSID value counts as ours. A value that does not parse, or that names another
    // GUID, leaves the ProgID key in place.
    const bool ours = !named || (GuidFromString(*named, &namedClsid) && namedClsid == reg.clsid);
    if (ours) ok = registry::Removed(registry::DeleteTree(HKEY_CLASSES_ROOT, reg.progId));
    // The CLSID tree is deleted even after the ProgID step failed. The earlier result is ANDed
    // after the call so the call is never skipped.
    ok = registry::Removed(registry::DeleteTree(HKEY_CLASSES_ROOT, "CLSID\\" + clsid)) && ok;
    return ok ? S_OK : SELFREG_E_CLASS;
}

}  // namespace com

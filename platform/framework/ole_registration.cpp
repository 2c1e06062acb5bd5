/*
 * Writes and removes the HKEY_CLASSES_ROOT entries that register an in-process control class or a
 * property page class. The control entries are the ProgID key pointing at the CLSID, and the CLSID
 * key with its name, server path, threading model, toolbox bitmap, status bits, type library and
 * version. Each registration builds the CLSID text once and derives every key path from it. Every
 * value goes through an EntryWriter, which stops writing after the first failure and reports
 * whether all writes succeeded. Unregistration deletes whole key trees, and keys that are already
 * gone count as removed.
 */
#include "platform/framework/ole_registration.h"

#include <string>

#include "platform/registry/helpers.h"

namespace framework {
namespace {

// Writes entries one after the other and remembers whether all of them were written.
class EntryWriter {
public:
    // Once a write has failed, later calls write nothing, so a registration stops at its first
    // failed entry and Ok stays false.
    void Set(const std::string& key, const char* valueName, const std::string& value) {
        if (ok_) ok_ = registry::SetString(HKEY_CLASSES_ROOT, key, valueName, value) == ERROR_SUCCESS;
    }
    bool Ok() const { return ok_; }

private:
    bool ok_ = true;
};

// The name comes from the module's string resource; when that lookup gives null, the CLSID text is
// used, so the class key's default value still names the class.
std::string UserTypeName(const ModuleState& module, UINT id, const std::string& clsidText) {
    const char* name = module.LoadString(id);
    return name ? std::string(name) : clsidText;
}

std::string ClassKey(const std::string& clsidText) { return "CLSID\\" + clsidText; }

}  // namespace

bool RegisterControlClass(ModuleState& module, const ControlClassInfo& info) {
    const std::string clsid = GuidToString(info.clsid);
    const std::string name = UserTypeName(module, info.userTypeNameId, clsid);
    const std::string path = module.ModulePath();
    const std::string key = ClassKey(clsid);
    // Without a module path or a ProgID nothing is written and the call fails.
    if (path.empty() || info.progId == nullptr) return false;
    EntryWriter w;
    w.Set(info.progId, nullptr, name);
    w.Set(std::string(info.progId) + "\\CLSID", nullptr, clsid);
    w.Set(key, nullptr, name);
    w.Set(key + "\\ProgID", nullptr, info.progId);
    w.Set(key + "\\InprocServer32", nullptr, path);
    // ThreadingModel is a named value under InprocServer32, written only when kRegApartment is in
    // flags.
    if (info.flags & kRegApartment) w.Set(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    // The bitmap entry is "path, id": a path "/lib/x.so" with bitmapId 3 gives "/lib/x.so, 3".
    w.Set(key + "\\ToolboxBitmap32", nullptr, path + ", " + std::to_string(info.bitmapId));
    w.Set(key + "\\MiscStatus", nullptr, "0");
    // MiscStatus gets "0" as its default value, and its subkey "1" holds miscStatus in decimal.
    w.Set(key + "\\MiscStatus\\1", nullptr, std::to_string(info.miscStatus));
    w.Set(key + "\\Control", nullptr, "");
    if (info.flags & kRegInsertable) w.Set(key + "\\Insertable", nullptr, "");
    w.Set(key + "\\TypeLib", nullptr, GuidToString(info.libid));
    // The version is "major.minor", so 2 and 1 give "2.1".
    w.Set(key + "\\Version", nullptr, std::to_string(info.majorVersion) + "." + std::to_string(info.minorVersion));
    return w.Ok();
}

// A property page gets only its name and InprocServer32 with an optional threading model; no
// ProgID, type library or toolbox entries are written.
bool RegisterPropertyPageClass(ModuleState& module, REFCLSID clsid, UINT userTypeNameId, unsigned flags) {
    const std::string text = GuidToString(clsid);
    const std::string path = module.ModulePath();
    if (path.empty()) return false;
    const std::string key = ClassKey(text);
    EntryWriter w;
    w.Set(key, nullptr, UserTypeName(module, userTypeNameId, text));
    w.Set(key + "\\InprocServer32", nullptr, path);
    if (flags & kRegApartment) w.Set(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    return w.Ok();
}

bool UnregisterClass(REFCLSID clsid, const char* progId) {
    const std::string key = ClassKey(GuidToString(clsid));
    if (registry::KeyExists(HKEY_CLASSES_ROOT, key + "\\InprocServer")) {
        // A 16-bit server shares the class: take back only what the 32-bit module wrote.
        const bool server = registry::Removed(registry::DeleteTree(HKEY_CLASSES_ROOT, key + "\\InprocServer32"));
        const bool bitmap = registry::Removed(registry::DeleteTree(HKEY_CLASSES_ROOT, key + "\\ToolboxBitmap32"));
        // Both deletes run before the results are combined, so a failed first delete does not skip
        // the second.
        return server && bitmap;
    }
    bool ok = registry::Removed(registry::DeleteTree(HKEY_CLASSES_ROOT, key));
    // The ProgID tree is deleted even when the class key delete failed, because the call comes
    // before && ok; the result is true only if both count as removed.
    if (progId != nullptr) ok = registry::Removed(registry::DeleteTree(HKEY_CLASSES_ROOT, progId)) && ok;
    return ok;
}

}  // namespace framework

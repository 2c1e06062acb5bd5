// The key calls: open, create, close, delete, enumerate subkeys.
#include <cstring>

#include "platform/registry/api_support.h"
#include "platform/registry/views.h"

using namespace registry::detail;

namespace {

KeyPath Joined(const KeyPath& base, const KeyPath& sub) {
    KeyPath path = base;
    path.insert(path.end(), sub.begin(), sub.end());
    return path;
}

// Deletes the key at the (non-empty) path below base; with whole, everything under it goes too, without it
// a key with subkeys is refused as the platform does.
LONG DeleteBelow(Key& base, const KeyPath& sub, bool whole, bool* changed) {
    // Splits the path into the parent's path and the last name, so sub must hold at least one
    // part.
    KeyPath parentPath = sub;
    const std::string name = parentPath.back();
    parentPath.pop_back();
    Key* parent = FindKey(base, parentPath);
    // A missing parent and a missing target both end as ERROR_FILE_NOT_FOUND.
    Key* target = parent != nullptr ? parent->Child(name) : nullptr;
    if (target == nullptr) return ERROR_FILE_NOT_FOUND;
    if (!whole && !target->subkeys.empty()) return ERROR_ACCESS_DENIED;
    // Erasing the parent's entry drops the whole subtree below the target in one step.
    parent->subkeys.erase(parent->subkeys.find(name));
    *changed = true;
    return ERROR_SUCCESS;
}

}  // namespace

// Only an existing key is opened; it is looked up in a read-only snapshot of the view, and the
// handle records the view, the joined path and the normalized access rather than a pointer into
// the tree.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM access, PHKEY result) {
    return Guarded([&]() -> LONG {
        // Cleared first so every failure below leaves the caller a null handle.
        if (result == nullptr) return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        KeyRef ref;
        if (LONG rc = LookUpHandle(key, &ref); rc != ERROR_SUCCESS) return rc;
        KeyPath sub;
        if (!SplitKeyPath(subKey, &sub)) return ERROR_INVALID_PARAMETER;
        std::shared_ptr<const Key> root;
        if (LONG rc = ReadView(ref.view, &root); rc != ERROR_SUCCESS) return rc;
        const Key* base = nullptr;
        // Resolves the handle's own key in the snapshot, so a handle whose key has gone fails here
        // before the subkey is looked at.
        if (LONG rc = KeyForReading(*root, ref, &base); rc != ERROR_SUCCESS) return rc;
        if (FindKey(*base, sub) == nullptr) return ERROR_FILE_NOT_FOUND;
        *result = NewHandle(ref.view, Joined(ref.path, sub), NormalizeAccess(access));
        return ERROR_SUCCESS;
    });
}

// Creates the missing keys along sub inside one locked change of the hive, then hands out a handle
// as RegOpenKeyExA does; a key that already exists is opened instead.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM access, void*, PHKEY result,
                     DWORD* disposition) {
    return Guarded([&]() -> LONG {
        if (result == nullptr) return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        KeyRef ref;
        if (LONG rc = LookUpHandle(key, &ref); rc != ERROR_SUCCESS) return rc;
        KeyPath sub;
        if (!SplitKeyPath(subKey, &sub)) return ERROR_INVALID_PARAMETER;
        // Set inside the change and read after ChangeView returns, so disposition tells what the
        // change did.
        bool created = false;
        LONG rc = ChangeView(ref, [&](Key& root, const KeyRef& inHive, bool* changed) -> LONG {
            // Depth counts from the hive's root, so for the classes view the Classes prefix
            // ChangeView adds counts too; e.g. a handle 511 levels deep with a 2-part sub is
            // refused.
            if (inHive.path.size() + sub.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
            Key* base = nullptr;
            if (LONG rc = KeyForChange(root, inHive, true, changed, &base); rc != ERROR_SUCCESS) return rc;
            // An existing key needs no KEY_CREATE_SUB_KEY right, and this path does not set
            // *changed itself.
            if (FindKey(*base, sub) != nullptr) return ERROR_SUCCESS;
            if (!Allows(inHive, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
            CreateKey(*base, sub, &created);
            *changed = true;
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS) return rc;
        if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = NewHandle(ref.view, Joined(ref.path, sub), NormalizeAccess(access));
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key) {
    return Guarded([&]() -> LONG { return CloseHandle(key); });
}

// Deletes one key that has no subkeys; with an empty sub the handle's own key is found again from
// the hive's root.
LONG RegDeleteKeyA(HKEY key, const char* subKey) {
    return Guarded([&]() -> LONG {
        KeyRef ref;
        if (LONG rc = LookUpHandle(key, &ref); rc != ERROR_SUCCESS) return rc;
        KeyPath sub;
        if (subKey == nullptr || !SplitKeyPath(subKey, &sub)) return ERROR_INVALID_PARAMETER;
        // The roots themselves cannot be deleted.
        if (sub.empty() && (ref.predefined || ref.path.empty())) return ERROR_ACCESS_DENIED;
        return ChangeView(ref, [&](Key& root, const KeyRef& inHive, bool* changed) -> LONG {
            if (sub.empty()) {  // the handle's own key
                // The handle's own key being gone gives ERROR_BADKEY, not ERROR_FILE_NOT_FOUND.
                if (FindKey(root, inHive.path) == nullptr) return ERROR_BADKEY;
                return DeleteBelow(root, inHive.path, false, changed);
            }
            Key* base = nullptr;
            if (LONG rc = KeyForChange(root, inHive, false, changed, &base); rc != ERROR_SUCCESS) return rc;
            // whole is false, so a key with subkeys gives ERROR_ACCESS_DENIED.
            return DeleteBelow(*base, sub, false, changed);
        });
    });
}

LONG RegDeleteTreeA(HKEY key, const char* subKey) {
    return Guarded([&]() -> LONG {
        KeyRef ref;
        if (LONG rc = LookUpHandle(key, &ref); rc != ERROR_SUCCESS) return rc;
        KeyPath sub;
        if (!SplitKeyPath(subKey, &sub)) return ERROR_INVALID_PARAMETER;
        return ChangeView(ref, [&](Key& root, const KeyRef& inHive, bool* changed) -> LONG {
            Key* base = nullptr;
            // With an empty sub, a missing base key counts as already cleared.
            if (LONG rc = KeyForChange(root, inHive, false, changed, &base); rc != ERROR_SUCCESS) {
                // An absent predefined root has nothing below it to clear.
                return rc == ERROR_FILE_NOT_FOUND && sub.empty() ? ERROR_SUCCESS : rc;
            }
            if (!sub.empty()) return DeleteBelow(*base, sub, true, changed);
            // No subkey named: the key stays, everything in it goes.
            if (!Allows(inHive, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
            *changed = !base->values.empty() || !base->subkeys.empty();
            base->values.clear();
            base->subkeys.clear();
            return ERROR_SUCCESS;
        });
    });
}

// Reads the index-th subkey name from a snapshot; each call takes a new one, so keys added or
// deleted between calls shift which name an index gives.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* cls, DWORD* clsSize,
                   void* lastWrite) {
    return Guarded([&]() -> LONG {
        if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
        KeyRef ref;
        if (LONG rc = LookUpHandle(key, &ref); rc != ERROR_SUCCESS) return rc;
        if (!Allows(ref, KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
        std::shared_ptr<const Key> root;
        if (LONG rc = ReadView(ref.view, &root); rc != ERROR_SUCCESS) return rc;
        const Key* base = nullptr;
        if (LONG rc = KeyForReading(*root, ref, &base); rc != ERROR_SUCCESS) return rc;
        // An index past the end gives ERROR_NO_MORE_ITEMS, which ends a loop counting up from 0.
        if (index >= base->subkeys.size()) return ERROR_NO_MORE_ITEMS;
        if (LONG rc = CopyName(base->SubkeyName(index), name, nameSize); rc != ERROR_SUCCESS) return rc;
        // Keys carry no class name and no write time here.
        if (cls != nullptr && clsSize != nullptr && *clsSize > 0) cls[0] = '\0';
        if (clsSize != nullptr) *clsSize = 0;
        // lastWrite is taken as two DWORDs, 8 bytes, all zeroed.
        if (lastWrite != nullptr) std::memset(lastWrite, 0, 2 * sizeof(DWORD));
        return ERROR_SUCCESS;
    });
}

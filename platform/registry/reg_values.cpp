// The value calls: query, set, delete, enumerate values.
#include "platform/registry/api_support.h"
#include "platform/registry/views.h"

using namespace registry::detail;

namespace {

// The longest value name the registry accepts.
constexpr std::size_t kMaxValueNameLength = 16383;

// A null value name becomes an empty view, so null and "" name the same value.
std::string_view ValueName(const char* name) {
    return name == nullptr ? std::string_view() : name;
}

// The data as it will be kept: string types keep their text up to the first terminator, a DWORD
// must be exactly four bytes.
LONG StoredData(DWORD type, const BYTE* data, DWORD size, std::string* stored) {
    // Null data is taken only with size 0, which stores empty data.
    if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
    const char* bytes = reinterpret_cast<const char*>(data);
    if (IsStringType(type)) {
        std::size_t length = 0;
        while (length < size && bytes[length] != '\0') ++length;
        stored->assign(bytes, length);
    } else {
        // Only REG_DWORD has its size checked; e.g. size 8 fails for it, while other non-string
        // types keep any size byte for byte.
        if (type == REG_DWORD && size != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
        // bytes can be null here only with size 0, and then an empty string is assigned.
        stored->assign(bytes == nullptr ? "" : bytes, size);
    }
    return ERROR_SUCCESS;
}

// Loads the hive and finds the key of a handle that may query values.
LONG LoadForQuery(HKEY key, std::shared_ptr<const Key>* root, const Key** base) {
    KeyRef ref;
    if (LONG rc = LookUpHandle(key, &ref); rc != ERROR_SUCCESS) return rc;
    if (!Allows(ref, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (LONG rc = ReadView(ref.view, root); rc != ERROR_SUCCESS) return rc;
    return KeyForReading(**root, ref, base);
}

}  // namespace

// The value is found in a snapshot; the type, size and buffer protocol is left to CopyValueData.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size) {
    return Guarded([&]() -> LONG {
        if (reserved != nullptr) return ERROR_INVALID_PARAMETER;
        std::shared_ptr<const Key> root;
        const Key* base = nullptr;
        if (LONG rc = LoadForQuery(key, &root, &base); rc != ERROR_SUCCESS) return rc;
        const Value* value = base->FindValue(ValueName(valueName));
        if (value == nullptr) return ERROR_FILE_NOT_FOUND;
        return CopyValueData(*value, type, data, size);
    });
}

// Rights, name length and data are all checked before ChangeView, so bad input never starts a
// locked change.
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
    return Guarded([&]() -> LONG {
        KeyRef ref;
        if (LONG rc = LookUpHandle(key, &ref); rc != ERROR_SUCCESS) return rc;
        if (!Allows(ref, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
        const std::string_view name = ValueName(valueName);
        if (name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
        std::string stored;
        if (LONG rc = StoredData(type, data, size, &stored); rc != ERROR_SUCCESS) return rc;
        return ChangeView(ref, [&](Key& root, const KeyRef& inHive, bool* changed) -> LONG {
            Key* base = nullptr;
            if (LONG rc = KeyForChange(root, inHive, true, changed, &base); rc != ERROR_SUCCESS) return rc;
            // *changed follows SetValue's result rather than being set on every call.
            if (base->SetValue(name, type, std::move(stored))) *changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteValueA(HKEY key, const char* valueName) {
    return Guarded([&]() -> LONG {
        KeyRef ref;
        if (LONG rc = LookUpHandle(key, &ref); rc != ERROR_SUCCESS) return rc;
        if (!Allows(ref, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
        return ChangeView(ref, [&](Key& root, const KeyRef& inHive, bool* changed) -> LONG {
            Key* base = nullptr;
            if (LONG rc = KeyForChange(root, inHive, false, changed, &base); rc != ERROR_SUCCESS) return rc;
            // A missing value gives ERROR_FILE_NOT_FOUND and leaves *changed as it was.
            if (!base->DeleteValue(ValueName(valueName))) return ERROR_FILE_NOT_FOUND;
            *changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* dataSize) {
    return Guarded([&]() -> LONG {
        if (reserved != nullptr) return ERROR_INVALID_PARAMETER;
        if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
        std::shared_ptr<const Key> root;
        const Key* base = nullptr;
        if (LONG rc = LoadForQuery(key, &root, &base); rc != ERROR_SUCCESS) return rc;
        // Values are counted by position in base->values, so index 0 is the first value the key
        // holds.
        if (index >= base->values.size()) return ERROR_NO_MORE_ITEMS;
        const Value& value = base->values[index];
        // When the name does not fit, CopyValueData still runs with a null buffer so *dataSize and
        // *type report what the data needs, and the name's error is returned.
        if (LONG rc = CopyName(value.name, name, nameSize); rc != ERROR_SUCCESS) {
            if (dataSize != nullptr) CopyValueData(value, type, nullptr, dataSize);
            return rc;
        }
        return CopyValueData(value, type, data, dataSize);
    });
}

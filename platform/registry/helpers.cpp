/*
 * Helpers over the registry calls, each opening its key through a UniqueKey that closes it on
 * return. QueryValue first asks for the size and then reads. Names enumerates subkeys or values by
 * index until ERROR_NO_MORE_ITEMS. SubKeys and DeleteTree serve removal, and Removed decides which
 * results count as already gone.
 */
#include "platform/registry/helpers.h"

#include "platform/registry/unique_key.h"

namespace registry {
namespace {

// The longest value name, with its terminator; key names are shorter.
constexpr DWORD kNameBufferSize = 16384;

// The names of the key's subkeys or of its values.
LONG Names(HKEY key, bool values, std::vector<std::string>* names) {
    // One buffer serves every index, sized for the longest value name.
    std::vector<char> buffer(kNameBufferSize);
    for (DWORD index = 0;; ++index) {
        // size is reset on each pass because the call overwrites it with the name's length without
        // the terminator, which is the length emplace_back uses.
        DWORD size = kNameBufferSize;
        const LONG rc = values ? RegEnumValueA(key, index, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr)
                               : RegEnumKeyExA(key, index, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr);
        // The end of enumeration is success; any other error stops the loop, and the names
        // gathered so far stay in *names.
        if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS) return rc;
        names->emplace_back(buffer.data(), size);
    }
}

}  // namespace

LONG SetString(HKEY root, const std::string& path, const char* valueName, const std::string& value) {
    UniqueKey key;
    LONG rc = RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                              key.put(), nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    // The count includes the terminating NUL, so "Apartment" is stored as 10 bytes.
    return RegSetValueExA(key.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
}

std::optional<std::string> ReadString(HKEY root, const std::string& path, const char* valueName) {
    UniqueKey key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0;
    std::string data;
    if (QueryValue(key.get(), valueName, &type, &data) != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // Cuts at the first NUL, which drops the terminator and anything after an embedded NUL;
    // REG_EXPAND_SZ is returned unexpanded.
    if (const std::size_t end = data.find('\0'); end != std::string::npos) data.resize(end);
    return data;
}

bool KeyExists(HKEY root, const std::string& path) {
    UniqueKey key;
    return RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

LONG QueryValue(HKEY key, const char* valueName, DWORD* type, std::string* bytes) {
    // The first query only sizes the value; if it grew before the read, ERROR_MORE_DATA starts
    // another try, and after 4 tries that error is returned.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        if (LONG rc = RegQueryValueExA(key, valueName, nullptr, type, nullptr, &size); rc != ERROR_SUCCESS)
            return rc;
        bytes->assign(size, '\0');
        const LONG rc = RegQueryValueExA(key, valueName, nullptr, type, reinterpret_cast<BYTE*>(bytes->data()), &size);
        if (rc == ERROR_MORE_DATA) continue;
        // size now holds the bytes actually read, which may be fewer than were allocated.
        if (rc == ERROR_SUCCESS) bytes->resize(size);
        return rc;
    }
    return ERROR_MORE_DATA;
}

LONG SubKeyNames(HKEY key, std::vector<std::string>* names) { return Names(key, false, names); }

LONG ValueNames(HKEY key, std::vector<std::string>* names) { return Names(key, true, names); }

std::vector<std::string> SubKeys(HKEY root, const std::string& path, LONG* rc) {
    if (rc != nullptr) *rc = ERROR_SUCCESS;
    std::vector<std::string> names;
    UniqueKey key;
    const LONG opened = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.put());
    if (opened != ERROR_SUCCESS) {
        // A missing key, or any other result that Removed accepts, leaves *rc as success and
        // returns an empty list.
        if (rc != nullptr && !Removed(opened)) *rc = opened;
        return names;
    }
    const LONG listed = SubKeyNames(key.get(), &names);
    if (rc != nullptr) *rc = listed;
    return names;
}

bool Removed(LONG rc) { return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_BADKEY; }

LONG DeleteTree(HKEY root, const std::string& path) { return RegDeleteTreeA(root, path.c_str()); }

}  // namespace registry

// Small helpers over the registry calls: string values by path, a value's bytes, the names below a
// key, and removal where a key that is already gone counts as removed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace registry {

// Creates the key (and its parents) and sets the string value (null name: the default value).
LONG SetString(HKEY root, const std::string& path, const char* valueName, const std::string& value);
// The string value (REG_SZ or REG_EXPAND_SZ, up to its terminator); nullopt when the key or value
// is missing or not a string.
std::optional<std::string> ReadString(HKEY root, const std::string& path, const char* valueName = nullptr);
bool KeyExists(HKEY root, const std::string& path);

// A value's type and bytes as stored (a string with its terminator); asks again when the value grew
// between the size query and the read.
LONG QueryValue(HKEY key, const char* valueName, DWORD* type, std::string* bytes);
// The names of the key's direct subkeys, or of its values, appended to *names.
LONG SubKeyNames(HKEY key, std::vector<std::string>* names);
LONG ValueNames(HKEY key, std::vector<std::string>* names);
// The names of the direct subkeys of root\path; an empty list when the key is missing. *rc (when
// given) is the error of a key that exists but cannot be read.
std::vector<std::string> SubKeys(HKEY root, const std::string& path, LONG* rc = nullptr);

// Whether a delete result means the key is gone: done, not there, or deleted already since its
// handle was opened (ERROR_BADKEY).
bool Removed(LONG rc);
// Deletes the key with everything below it.
LONG DeleteTree(HKEY root, const std::string& path);

}  // namespace registry

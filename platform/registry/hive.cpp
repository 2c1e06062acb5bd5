/*
 * Keeps the registry tree in memory. A Key holds its values in a vector searched with NamesEqual
 * and owns its subkeys in a map. FindKey walks a path part by part, and CreateKey makes the
 * missing parts. IndexSubkeys caches pointers to subkey names so that SubkeyName can index them
 * directly; once the counts differ, SubkeyName walks the map instead. CloneTree copies a whole
 * tree.
 */
#include "platform/registry/hive.h"

#include <algorithm>
#include <iterator>

#include "platform/registry/registry.h"

namespace registry::detail {

Value* Key::FindValue(std::string_view name) {
    auto it =
        std::find_if(values.begin(), values.end(), [&](const Value& v) { return NamesEqual(v.name, name); });
    return it == values.end() ? nullptr : &*it;
}

const Value* Key::FindValue(std::string_view name) const {
    return const_cast<Key*>(this)->FindValue(name);
}

// Returns whether anything changed: writing the same type and data again returns false.
bool Key::SetValue(std::string_view name, DWORD type, std::string data) {
    if (Value* existing = FindValue(name)) {
        if (existing->type == type && existing->data == data) return false;
        existing->type = type;
        existing->data = std::move(data);
        return true;
    }
    values.push_back(Value{std::string(name), type, std::move(data)});
    return true;
}

bool Key::DeleteValue(std::string_view name) {
    auto it =
        std::find_if(values.begin(), values.end(), [&](const Value& v) { return NamesEqual(v.name, name); });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

Key* Key::Child(std::string_view name) {
    auto it = subkeys.find(name);
    return it == subkeys.end() ? nullptr : it->second.get();
}

const Key* Key::Child(std::string_view name) const {
    return const_cast<Key*>(this)->Child(name);
}

Key* FindKey(Key& from, const KeyPath& path) {
    Key* key = &from;
    for (const std::string& part : path) {
        key = key->Child(part);
        if (key == nullptr) return nullptr;
    }
    return key;
}

const Key* FindKey(const Key& from, const KeyPath& path) {
    return FindKey(const_cast<Key&>(from), path);
}

Key& CreateKey(Key& from, const KeyPath& path, bool* created) {
    Key* key = &from;
    *created = false;
    for (const std::string& part : path) {
        Key* child = key->Child(part);
        *created = child == nullptr;
        if (child == nullptr) {
            auto inserted = key->subkeys.emplace(part, std::make_unique<Key>());
            child = inserted.first->second.get();
        }
        key = child;
    }
    return *key;
}

const std::string& Key::SubkeyName(std::size_t index) const {
    // The cache is used only while its size matches the map; index must be below the subkey count.
    if (subkeyIndex.size() == subkeys.size()) return *subkeyIndex[index];
    // Without a valid cache, the name is found by stepping index entries through the map.
    return std::next(subkeys.begin(), static_cast<std::ptrdiff_t>(index))->first;
}

void IndexSubkeys(Key& root) {
    root.subkeyIndex.clear();
    root.subkeyIndex.reserve(root.subkeys.size());
    for (auto& [name, child] : root.subkeys) {
        root.subkeyIndex.push_back(&name);
        IndexSubkeys(*child);  // no deeper than kMaxKeyDepth, so the recursion is bounded
    }
}

std::unique_ptr<Key> CloneTree(const Key& root) {
    auto copy = std::make_unique<Key>();
    copy->values = root.values;
    // The source map is walked in its sorted order, so every insert lands at the end and the hint
    // holds.
    for (const auto& [name, child] : root.subkeys) copy->subkeys.emplace_hint(copy->subkeys.end(), name, CloneTree(*child));
    return copy;
}

bool IsStringType(DWORD type) {
    // Only REG_SZ and REG_EXPAND_SZ count as strings; REG_MULTI_SZ does not.
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

}  // namespace registry::detail

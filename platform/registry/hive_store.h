// The hive files: the machine's under the prefix directory, the user's in the user scope. Reading takes a shared lock and looks at the current
// file, so a change made by another process is seen at once; the file is read and parsed only
// when it is another version than the one this process last read or wrote. Changing takes an exclusive lock,
// loads, applies the change, writes a temporary file, syncs it and renames it over the hive, so
// concurrent writers never lose an update and a writer killed halfway leaves the old hive whole.
#pragma once

#include <functional>
#include <memory>

#include "platform/com/types.h"
#include "platform/registry/hive.h"

namespace registry::detail {

// The largest hive file that is read; a change that would make it larger fails with
// ERROR_REGISTRY_QUOTA_LIMIT.
inline constexpr long long kMaxHiveBytes = 256LL << 20;

// The two hive files.
enum class Hive { Machine, User };

// The current hive: an absent file is an empty hive; a damaged one, one that is not a regular file
// or is larger than the bound gives ERROR_BADDB; an untrusted prefix or hive file (see
// TrustedPrefixDirectory) gives ERROR_ACCESS_DENIED. The tree is shared and never changes.
LONG ReadHive(Hive hive, std::shared_ptr<const Key>* root);

// The change returns ERROR_SUCCESS and sets *changed when the hive must be written; any other
// result leaves the file untouched and is returned as is.
using HiveChange = std::function<LONG(Key& root, bool* changed)>;
LONG ChangeHive(Hive hive, const HiveChange& change);

}  // namespace registry::detail

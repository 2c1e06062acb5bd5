// Open key handles. A handle remembers which view its key lies in (the machine's hive, the user's
// hive, or the classes of both), the path of its key from that view's root, and the access it was
// opened with; every handle given out is recorded, so a closed, foreign or null handle is refused
// instead of being read.
#pragma once

#include "platform/registry/names.h"
#include "platform/registry/registry.h"

namespace registry::detail {
// HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT.
enum class View { Machine, User, Classes };
}  // namespace registry::detail

struct RegKey {
    registry::detail::View view = registry::detail::View::Machine;
    registry::detail::KeyPath path;
    REGSAM access = 0;
};

namespace registry::detail {

struct KeyRef {
    View view = View::Machine;
    KeyPath path;  // from the view's root
    REGSAM access = 0;
    // The predefined roots always exist, even while their key is absent from the hive.
    bool predefined = false;
};

// A copy of what the handle refers to; ERROR_INVALID_HANDLE for anything not open.
LONG LookUpHandle(HKEY key, KeyRef* ref);
HKEY NewHandle(View view, KeyPath path, REGSAM access);
LONG CloseHandle(HKEY key);

}  // namespace registry::detail

// The three roots over the two hive files: HKEY_LOCAL_MACHINE reads and changes the machine's
// hive, HKEY_CURRENT_USER the user's, and HKEY_CLASSES_ROOT reads the user's Software\Classes
// over the machine's SOFTWARE\Classes and changes the classes of the scope the user may change.
#pragma once

#include <functional>
#include <memory>

#include "platform/registry/handles.h"
#include "platform/registry/hive.h"

namespace registry::detail {

// The tree the view's paths start from. For the classes: a key that exists in either scope exists
// here, its subkeys are those of both, and a value the user's key holds hides the machine's value
// of that name. A user's hive that cannot be read is passed over (and reported): the machine's
// classes still work. The tree is shared and never changes.
LONG ReadView(View view, std::shared_ptr<const Key>* root);

// Runs the change on the hive the view changes, with the handle's path from that hive's root. A
// key of the classes that only the machine's scope holds cannot be changed by a user who may not
// change the machine scope: ERROR_ACCESS_DENIED.
using ViewChange = std::function<LONG(Key& hiveRoot, const KeyRef& inHive, bool* changed)>;
LONG ChangeView(const KeyRef& ref, const ViewChange& change);

}  // namespace registry::detail

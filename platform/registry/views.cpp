/*
 * Builds the tree each root reads and routes each change to one hive. The machine and user views
 * map straight to their hives; the classes view is the machine's SOFTWARE\Classes, the user's
 * Software\Classes, or both merged by laying the user's tree over a clone of the machine's, with
 * the merge cached until either hive's tree changes. A change to the classes goes to the hive
 * CanChangeMachineScope picks, with that hive's Classes prefix put before the handle's path.
 */
#include "platform/registry/views.h"

#include <mutex>

#include "platform/registry/hive_store.h"
#include "platform/registry/trust.h"

namespace registry::detail {
namespace {

const KeyPath& MachineClasses() {
    static const KeyPath path{"SOFTWARE", "Classes"};
    return path;
}

const KeyPath& UserClasses() {
    static const KeyPath path{"Software", "Classes"};
    return path;
}

KeyPath Below(const KeyPath& base, const KeyPath& sub) {
    KeyPath path = base;
    path.insert(path.end(), sub.begin(), sub.end());
    return path;
}

// Lays the user's key over a copy of the machine's.
void Overlay(Key& into, const Key& user) {
    // User values go on top, so a same-named value replaces the machine's; subkeys in both are
    // merged recursively, and user-only subkeys are cloned in whole.
    for (const Value& v : user.values) into.SetValue(v.name, v.type, v.data);
    for (const auto& [name, child] : user.subkeys) {
        if (Key* mine = into.Child(name))
            Overlay(*mine, *child);
        else
            into.subkeys.emplace(name, CloneTree(*child));
    }
}

// The merged classes of the last two trees seen, kept while neither hive changes.
class MergedCache {
public:
    std::shared_ptr<const Key> Get(const std::shared_ptr<const Key>& machine, const Key& machineClasses,
                                   const std::shared_ptr<const Key>& user, const Key& userClasses) {
        std::lock_guard<std::mutex> guard(mutex_);
        // A read tree never changes, so the same two pointers mean the cached merge still holds.
        if (machine == machine_ && user == user_) return merged_;
        std::shared_ptr<Key> merged = CloneTree(machineClasses);
        Overlay(*merged, userClasses);
        IndexSubkeys(*merged);
        machine_ = machine;
        user_ = user;
        merged_ = std::move(merged);
        return merged_;
    }

private:
    std::mutex mutex_;
    std::shared_ptr<const Key> machine_, user_, merged_;
};

MergedCache& Merged() {
    static auto* cache = new MergedCache();  // never destroyed: usable until the process ends
    return *cache;
}

LONG ReadClasses(std::shared_ptr<const Key>* root) {
    static const Key kEmpty;
    std::shared_ptr<const Key> machine;
    if (LONG rc = ReadHive(Hive::Machine, &machine); rc != ERROR_SUCCESS) return rc;
    const Key* machineClasses = FindKey(*machine, MachineClasses());
    std::shared_ptr<const Key> user;
    if (LONG rc = ReadHive(Hive::User, &user); rc != ERROR_SUCCESS) {
        ReportProblem("passing over the classes of the user scope: error " + std::to_string(rc) +
                      " reading its hive");
        // An unreadable user hive becomes an empty tree, so the machine's classes are returned
        // alone.
        user = std::make_shared<const Key>();
    }
    const Key* userClasses = FindKey(*user, UserClasses());
    if (userClasses == nullptr || (userClasses->values.empty() && userClasses->subkeys.empty())) {
        *root = std::shared_ptr<const Key>(machine, machineClasses != nullptr ? machineClasses : &kEmpty);
        return ERROR_SUCCESS;
    }
    if (machineClasses == nullptr) {
        *root = std::shared_ptr<const Key>(user, userClasses);
        return ERROR_SUCCESS;
    }
    *root = Merged().Get(machine, *machineClasses, user, *userClasses);
    return ERROR_SUCCESS;
}

}  // namespace

LONG ReadView(View view, std::shared_ptr<const Key>* root) {
    switch (view) {
        case View::Machine: return ReadHive(Hive::Machine, root);
        case View::User: return ReadHive(Hive::User, root);
        case View::Classes: return ReadClasses(root);
    }
    return ERROR_INVALID_HANDLE;
}

LONG ChangeView(const KeyRef& ref, const ViewChange& change) {
    Hive hive = ref.view == View::User ? Hive::User : Hive::Machine;
    KeyRef inHive = ref;
    if (ref.view == View::Classes) {
        // E.g. a user who may not change the machine scope, changing HKCR\.txt, changes
        // Software\Classes\.txt in the user's hive.
        hive = CanChangeMachineScope() ? Hive::Machine : Hive::User;
        inHive.path = Below(hive == Hive::Machine ? MachineClasses() : UserClasses(), ref.path);
    }
    const LONG rc =
        ChangeHive(hive, [&](Key& root, bool* changed) -> LONG { return change(root, inHive, changed); });
    // Only ERROR_BADKEY from a change to the user's classes is looked at again: if the machine's
    // classes hold the key, the user gets ERROR_ACCESS_DENIED instead.
    if (rc != ERROR_BADKEY || ref.view != View::Classes || hive != Hive::User) return rc;
    std::shared_ptr<const Key> machine;
    // If the machine hive cannot be read, the change's own error stands.
    if (ReadHive(Hive::Machine, &machine) != ERROR_SUCCESS) return rc;
    return FindKey(*machine, Below(MachineClasses(), ref.path)) != nullptr ? ERROR_ACCESS_DENIED : rc;
}

}  // namespace registry::detail

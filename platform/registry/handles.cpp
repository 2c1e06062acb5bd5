/*
 * Issues and records registry key handles. The three predefined roots are the addresses of static
 * objects. Every other handle is the address of a heap RegKey, owned by a map guarded by g_mutex.
 * LookUpHandle can therefore refuse a handle that was never issued or has been closed, and it
 * copies the view, path and access into a KeyRef.
 */
#include "platform/registry/handles.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {
// Only their addresses are used: they stand for the roots and are never read.
RegKey g_classesRoot;
RegKey g_localMachine;
RegKey g_currentUser;

std::mutex g_mutex;
std::unordered_map<HKEY, std::unique_ptr<RegKey>>& OpenHandles() {
    // The map is allocated once and never deleted, so it stays usable during static destruction.
    static auto* handles = new std::unordered_map<HKEY, std::unique_ptr<RegKey>>();
    return *handles;
}

bool IsRoot(HKEY key) {
    return key == &g_localMachine || key == &g_classesRoot || key == &g_currentUser;
}
}  // namespace

const HKEY HKEY_CLASSES_ROOT = &g_classesRoot;
const HKEY HKEY_LOCAL_MACHINE = &g_localMachine;
const HKEY HKEY_CURRENT_USER = &g_currentUser;

namespace registry::detail {

LONG LookUpHandle(HKEY key, KeyRef* ref) {
    if (IsRoot(key)) {
        // A root resolves to its view with an empty path and full access.
        ref->view = key == &g_localMachine ? View::Machine : key == &g_currentUser ? View::User : View::Classes;
        ref->path.clear();
        ref->access = KEY_ALL_ACCESS;
        ref->predefined = true;
        return ERROR_SUCCESS;
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    auto it = OpenHandles().find(key);
    if (key == nullptr || it == OpenHandles().end()) return ERROR_INVALID_HANDLE;
    ref->view = it->second->view;
    ref->path = it->second->path;
    ref->access = it->second->access;
    ref->predefined = false;
    return ERROR_SUCCESS;
}

HKEY NewHandle(View view, KeyPath path, REGSAM access) {
    auto key = std::make_unique<RegKey>();
    key->view = view;
    key->path = std::move(path);
    key->access = access;
    std::lock_guard<std::mutex> guard(g_mutex);
    // The handle is the RegKey's own address, which is unique while the key lives.
    HKEY handle = key.get();
    OpenHandles().emplace(handle, std::move(key));
    return handle;
}

LONG CloseHandle(HKEY key) {
    if (IsRoot(key)) return ERROR_SUCCESS;
    // closing is declared before the guard, so the RegKey is destroyed only after the mutex is
    // released.
    std::unique_ptr<RegKey> closing;
    std::lock_guard<std::mutex> guard(g_mutex);
    auto it = OpenHandles().find(key);
    if (key == nullptr || it == OpenHandles().end()) return ERROR_INVALID_HANDLE;
    closing = std::move(it->second);
    OpenHandles().erase(it);
    return ERROR_SUCCESS;
}

}  // namespace registry::detail

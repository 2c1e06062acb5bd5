/*
 * Loads the module named by SigningModulePath for the lifetime of a SigningModule, keeps its
 * resource table and forwards the four standard COM server exports, looking each one up by name on
 * every call. Construction throws if either the load or the resource lookup fails, so a fixture
 * that holds one never runs a test against a half-loaded module. The free functions read, write
 * and recursively dump keys under HKEY_CLASSES_ROOT through the registry helpers, so tests can
 * check what Register and Unregister leave behind.
 */
#include "tests/signing/shell_fixture.h"

#include <stdexcept>

#include "platform/registry/helpers.h"
#include "tests/signing/signing_client.h"

namespace testing_support {

// path_ is declared before module_ in the class, so it is initialised first and its c_str is valid
// when LoadLibraryA receives it.
SigningModule::SigningModule() : path_(SigningModulePath()), module_(LoadLibraryA(path_.c_str())) {
    if (module_ == nullptr) throw std::runtime_error(loader::LastError());
    resources_ = framework::ResourcesOf(module_);
    if (resources_ == nullptr) throw std::runtime_error("Signing.so serves no resource table");
}

SigningModule::~SigningModule() { FreeLibrary(module_); }

HRESULT SigningModule::Register() const {
    return loader::Lookup<PFN_DllRegisterServer>(module_, "DllRegisterServer")();
}

HRESULT SigningModule::Unregister() const {
    return loader::Lookup<PFN_DllUnregisterServer>(module_, "DllUnregisterServer")();
}

HRESULT SigningModule::CanUnloadNow() const {
    return loader::Lookup<PFN_DllCanUnloadNow>(module_, "DllCanUnloadNow")();
}

HRESULT SigningModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object) const {
    return loader::Lookup<PFN_DllGetClassObject>(module_, "DllGetClassObject")(clsid, iid, object);
}

namespace {

void DumpInto(const std::string& path, RegistryDump* dump) {
    HKEY key = nullptr;
    // A key that cannot be opened adds nothing, not even an empty entry, which is how a missing
    // root gives an empty map.
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    auto& values = (*dump)[path];
    // Indices run from zero until RegEnumValueA reports anything other than success, which ends
    // this key's value list.
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name, type = 0;
        BYTE data[1024];
        DWORD dataSize = sizeof data;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
        // The default value has an empty name, so it lands under "". Only REG_SZ data is kept as
        // text, and every other type is recorded as "?" so a test still sees that the value
        // exists.
        values[std::string(name, nameSize)] = type == REG_SZ ? std::string(reinterpret_cast<char*>(data)) : "?";
    }
    RegCloseKey(key);
    // Subkeys are walked depth-first after the key is closed, each under its full backslash path,
    // for example "CLSID\\{id}\\InprocServer32".
    for (const std::string& sub : registry::SubKeys(HKEY_CLASSES_ROOT, path)) DumpInto(path + "\\" + sub, dump);
}

}  // namespace

RegistryDump DumpClassesRoot(const std::string& path) {
    RegistryDump dump;
    DumpInto(path, &dump);
    return dump;
}

std::optional<std::string> ReadClassesRoot(const std::string& key, const char* valueName) {
    return registry::ReadString(HKEY_CLASSES_ROOT, key, valueName);
}

bool ClassesRootKeyExists(const std::string& key) { return registry::KeyExists(HKEY_CLASSES_ROOT, key); }

void WriteClassesRoot(const std::string& key, const char* valueName, const std::string& data) {
    ASSERT_EQ(registry::SetString(HKEY_CLASSES_ROOT, key, valueName, data), ERROR_SUCCESS) << key;
}

}  // namespace testing_support

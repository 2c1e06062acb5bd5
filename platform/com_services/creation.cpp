// Class creation through the registry: ProgID to CLSID, CLSID to module, module to class factory.
#include "platform/com_services/creation.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/com_services/apartment.h"
#include "platform/com_services/com_ptr.h"
#include "platform/loader/loader.h"
#include "platform/registry/helpers.h"
#include "platform/text/codepage.h"

namespace {

// Message for the last failing creation on this thread. CoGetClassObject clears it before its
// checks, so a success leaves it empty, and CoCreateInstance overwrites it when the factory fails.
thread_local std::string t_lastError;

// A string value (the default value for an empty name) of HKEY_CLASSES_ROOT\path.
bool ReadClassesString(const std::string& path, const char* valueName, std::string* out) {
    // When the value cannot be read, *out is left unchanged, so callers rely on the return value
    // rather than on the string.
    std::optional<std::string> value = registry::ReadString(HKEY_CLASSES_ROOT, path, valueName);
    if (value) *out = std::move(*value);
    return value.has_value();
}

// Modules stay loaded for the life of the process, one handle per path.
HMODULE LoadServerModule(const std::string& path) {
    // One mutex guards the cache, so two threads loading the same path at once share one handle. A
    // failed load is not cached, so a later call tries the path again.
    static std::mutex lock;
    static std::map<std::string, HMODULE> loaded;
    std::lock_guard<std::mutex> guard(lock);
    auto found = loaded.find(path);
    if (found != loaded.end()) return found->second;
    HMODULE module = LoadLibraryA(path.c_str());
    if (module != nullptr) loaded.emplace(path, module);
    return module;
}

// Accepts only non-empty ASCII text without a backslash, so the result can be spliced into a
// registry path as a single key name. For example u"Foo.Bar" gives "Foo.Bar", while text
// containing '\\' is refused.
bool ProgIdText(LPCOLESTR progId, std::string* out) {
    if (progId == nullptr || *progId == 0) return false;
    std::u16string_view view(progId);
    for (char16_t c : view)
        if (c >= 0x80 || c == u'\\') return false;  // a ProgID is plain ASCII and one key name
    *out = text::ToAnsi(view);
    return true;
}

}  // namespace

// Passing through ProgIdText refuses non-ASCII input before parsing, and any refusal leaves
// GUID_NULL in *clsid.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
    if (clsid == nullptr) return E_INVALIDARG;
    std::string ascii;
    if (!ProgIdText(text, &ascii) || !GuidFromString(ascii, clsid)) {
        *clsid = GUID_NULL;
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (clsid == nullptr) return E_INVALIDARG;
    *clsid = GUID_NULL;
    std::string name, value;
    if (!ProgIdText(progId, &name)) return CO_E_CLASSSTRING;
    // For example, if "Foo.Bar" has no CLSID subkey but its CurVer names "Foo.Bar.2", the class is
    // read from "Foo.Bar.2\\CLSID". Only one CurVer level is followed.
    if (!ReadClassesString(name + "\\CLSID", "", &value)) {
        // A version-independent ProgID names its current version.
        std::string current;
        // The CurVer value must be a single key name, so an empty value or one containing a
        // backslash is refused rather than used as a path.
        if (!ReadClassesString(name + "\\CurVer", "", &current) || current.empty() ||
            current.find('\\') != std::string::npos ||
            !ReadClassesString(current + "\\CLSID", "", &value))
            return CO_E_CLASSSTRING;
    }
    // A registry value that is not GUID text also gives CO_E_CLASSSTRING.
    return GuidFromString(value, clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Clearing here means every failure after the pointer check returns with a null *object and a
    // message written by this call.
    t_lastError.clear();
    const std::string name = GuidToString(clsid);
    if (!com::ThreadInitialized()) {
        t_lastError = "creating " + name + ": the thread has not initialised the object model";
        return CO_E_NOTINITIALIZED;
    }
    std::string path;
    // Only the in-process bit of context counts. CLSCTX_LOCAL_SERVER (0x4) alone fails here even
    // for a registered class, while CLSCTX_ALL (0x17) contains 0x1 and passes.
    if (!(context & CLSCTX_INPROC_SERVER) ||
        !ReadClassesString("CLSID\\" + name + "\\InprocServer32", "", &path) || path.empty()) {
        t_lastError = "class " + name + " has no in-process server registered";
        return REGDB_E_CLASSNOTREG;
    }
    HMODULE module = LoadServerModule(path);
    if (module == nullptr) {
        t_lastError = "class " + name + ": " + loader::LastError();
        return CO_E_DLLNOTFOUND;
    }
    auto getClassObject = loader::Lookup<PFN_DllGetClassObject>(module, "DllGetClassObject");
    if (getClassObject == nullptr) {
        t_lastError = "class " + name + ": module \"" + path + "\" has no DllGetClassObject";
        return CO_E_ERRORINDLL;
    }
    HRESULT hr;
    // An exception escaping the module's export becomes E_UNEXPECTED instead of unwinding into the
    // caller.
    try {
        hr = getClassObject(clsid, iid, object);
    } catch (...) {  // a module that lets an exception through its export
        hr = E_UNEXPECTED;
    }
    // The out-pointer is reset in case the module wrote to it before failing.
    if (FAILED(hr)) {
        *object = nullptr;
        t_lastError = "class " + name + ": DllGetClassObject of \"" + path + "\" failed";
    } else if (*object == nullptr) {  // a success with nothing to call through
        hr = E_UNEXPECTED;
        t_lastError = "class " + name + ": DllGetClassObject of \"" + path + "\" gave no class object";
    }
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The factory reference is released when this function returns, after CreateInstance has given
    // *object its own reference.
    com::ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.put_void());
    if (FAILED(hr)) return hr;
    try {
        hr = factory->CreateInstance(outer, iid, object);
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    if (FAILED(hr)) {
        *object = nullptr;
        // Only a factory failure is reported here; a failure inside CoGetClassObject keeps the
        // message that call wrote.
        t_lastError = "class " + GuidToString(clsid) + ": the class factory refused the instance";
    }
    return hr;
}

namespace com {
std::string LastCreationError() { return t_lastError; }
}  // namespace com

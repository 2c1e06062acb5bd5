// LoadTypeLib: the library kept as TYPELIB 1 in a module file's resources.
#include <atomic>

#include "platform/com_services/typelib.h"
#include "platform/text/utf8.h"

namespace {

constexpr int kTypeLibResource = 1;

// Constant-initialized, so it is null until the finder is handed in, whatever the order in which
// the library's parts start.
std::atomic<com::TypeLibResourceFinder> g_finder{nullptr};

}  // namespace

namespace com {
void SetTypeLibResourceFinder(TypeLibResourceFinder finder) { g_finder.store(finder); }
}  // namespace com

HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib) {
    if (lib == nullptr) return E_POINTER;
    *lib = nullptr;
    if (file == nullptr) return E_INVALIDARG;
    try {
        const std::string path = text::ToUtf8(std::u16string_view(file));
        loader::UniqueModule module(LoadLibraryA(path.c_str()));
        if (!module) return TYPE_E_CANTLOADLIBRARY;
        const com::TypeLibResourceFinder find = g_finder.load();
        const com::TypeLibDesc* desc = find ? find(module.get(), kTypeLibResource) : nullptr;
        if (desc == nullptr) return TYPE_E_CANTLOADLIBRARY;
        return com::CreateTypeLib(*desc, module.release(), lib);  // the library keeps the module loaded
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// LoadTypeLib: the library kept as TYPELIB 1 in a module file's resources.
#include "platform/com/typelib.h"
#include "platform/framework/module_resources.h"
#include "platform/text/codepage.h"

namespace {
constexpr int kTypeLibResource = 1;
}

HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib) {
    // Once lib is known non-null, *lib is cleared, so every later failure leaves it null.
    if (lib == nullptr) return E_POINTER;
    *lib = nullptr;
    if (file == nullptr) return E_INVALIDARG;
    try {
        const std::string path = text::ToUtf8(std::u16string_view(file));
        loader::UniqueModule module(LoadLibraryA(path.c_str()));
        if (!module) return TYPE_E_CANTLOADLIBRARY;
        // A module with no resource table or no TYPELIB 1 fails the same way as one that does not
        // load.
        const framework::ResourceTable* table = framework::ResourcesOf(module.get());
        const com::TypeLibDesc* desc = table ? framework::FindTypeLib(*table, kTypeLibResource) : nullptr;
        if (desc == nullptr) return TYPE_E_CANTLOADLIBRARY;
        return com::CreateTypeLib(*desc, module.release(), lib);  // the library keeps the module loaded
    } catch (...) {
        // Anything thrown, such as by converting the path, becomes E_OUTOFMEMORY.
        return E_OUTOFMEMORY;
    }
}

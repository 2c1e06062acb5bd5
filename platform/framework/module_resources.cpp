/*
 * Finds resources by number in a module's ResourceTable, and reaches a loaded module's table
 * through the accessor it exports. Each Find function scans its list in order and returns the
 * first entry with a matching id, so with duplicate ids the earliest entry wins. A static
 * initializer hands the type library look-up to the com layer when this code loads.
 */
#include "platform/framework/module_resources.h"

#include <cstring>

#include "platform/com_services/typelib.h"

namespace framework {
namespace {

// Linear search that returns a pointer into the table's own list, or null when no entry has the
// id.
template <class T, class Id>
const T* ById(const DescList<T>& list, Id id) {
    for (const T& item : list)
        if (item.id == id) return &item;
    return nullptr;
}

}  // namespace

const char* FindString(const ResourceTable& table, UINT id) {
    const StringResource* s = ById(table.strings, id);
    return s ? s->text : nullptr;
}

const ui::DialogTemplate* FindDialog(const ResourceTable& table, int id) {
    const DialogResource* d = ById(table.dialogs, id);
    return d ? d->dialog : nullptr;
}

const ImageResource* FindBitmap(const ResourceTable& table, int id) {
    const BitmapResource* b = ById(table.bitmaps, id);
    return b ? &b->image : nullptr;
}

// Returns the whole entry, because an icon holds several images and the caller picks one.
const IconResource* FindIcon(const ResourceTable& table, int id) { return ById(table.icons, id); }

const com::TypeLibDesc* FindTypeLib(const ResourceTable& table, int id) {
    const TypeLibResource* t = ById(table.typeLibs, id);
    return t ? t->typeLib : nullptr;
}

// The name comparison is case-sensitive. A table with no version block, or a null name, gives
// null.
const char* FindVersionString(const ResourceTable& table, const char* name) {
    if (table.version == nullptr || name == nullptr) return nullptr;
    for (const VersionString& s : table.version->strings)
        if (std::strcmp(s.name, name) == 0) return s.value;
    return nullptr;
}

namespace {

// Joins ResourcesOf and FindTypeLib so the loader can ask by module handle and resource number
// alone.
const com::TypeLibDesc* TypeLibOfModule(HMODULE module, int resource) {
    const ResourceTable* table = ResourcesOf(module);
    return table ? FindTypeLib(*table, resource) : nullptr;
}

// Hands the look-up to the type library loader below this layer when the platform library loads.
const bool g_finderHandedIn = (com::SetTypeLibResourceFinder(&TypeLibOfModule), true);

}  // namespace

const ResourceTable* ResourcesOf(HMODULE module) {
    auto accessor = loader::Lookup<PFN_ModuleResources>(module, kResourceAccessorName);
    if (accessor == nullptr) return nullptr;
    // An exception from a module's accessor reads as a module without resources; it does not
    // unwind into the caller.
    try {
        return accessor();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace framework

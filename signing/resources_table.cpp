// The control module's resource table, its strings, and the exported accessor hosts use.
#include "platform/com/boundary.h"
#include "platform/com/interfaces.h"
#include "signing/resources.h"

namespace signing_resources {

// The control's three strings, built once and kept for the process.
framework::DescList<framework::StringResource> Strings() {
    static const framework::StringResource strings[] = {
        {IDS_SIGNING, "Signing Control"},
        {IDS_SIGNING_PPG, "Signing Property Page"},
        {IDS_SIGNING_PPG_CAPTION, "General"},
    };
    return framework::List(strings);
}

// Searches the whole resource table by id.
const char* LoadString(UINT id) { return framework::FindString(Table(), id); }

// Built on first use from the lists of every resource kind; Dialogs runs while this is being
// built, which is why AboutIcon reads Icons directly instead of going through Table.
const framework::ResourceTable& Table() {
    static const framework::TypeLibResource typeLibs[] = {{IDR_TYPELIB, &TypeLibrary()}};
    static const framework::ResourceTable table{Strings(), Dialogs(), Bitmaps(), Icons(), &Version(),
                                                framework::List(typeLibs)};
    return table;
}

}  // namespace signing_resources

CS_EXPORT const framework::ResourceTable* CsModuleResources() {
    using Result = const framework::ResourceTable*;
    // Hands hosts the address of the process-wide table; com::Guarded gets null for both of its
    // other result values.
    return com::Guarded([]() -> Result { return &signing_resources::Table(); }, Result{}, Result{});
}

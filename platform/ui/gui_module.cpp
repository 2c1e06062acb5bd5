#include "platform/ui/gui_module.h"

#include <cstdlib>
#include <filesystem>

#include "platform/loader/loader.h"

namespace ui {

bool DisplayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

std::unique_ptr<Backend> LoadGuiBackend(std::string* error) {
    if (!DisplayNamed()) {
        *error = "no display (DISPLAY is not set)";
        return nullptr;
    }
    // The window toolkit keeps its display connection and global state for the life of the
    // process, so the module, once loaded, is never unloaded.
    static HMODULE module = nullptr;
    if (module == nullptr) {
        const std::filesystem::path here = loader::ModulePathOf(reinterpret_cast<const void*>(&LoadGuiBackend));
        const std::string file = (here.parent_path() / kGuiModuleFile).string();
        module = LoadLibraryA(file.c_str());
        if (module == nullptr) {
            *error = "cannot load the window backend: " + loader::LastError();
            return nullptr;
        }
    }
    const auto create = loader::Lookup<PFN_CreateGuiBackend>(module, kGuiEntryName);
    if (create == nullptr) {
        *error = std::string("the window backend has no ") + kGuiEntryName;
        return nullptr;
    }
    return std::unique_ptr<Backend>(create(error));
}

}  // namespace ui

#include "platform/ui/gui_module.h"

#include <cstdlib>
#include <filesystem>

#include "platform/loader/loader.h"

namespace ui {

bool DisplayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

namespace {

// The X client library alone, without the window toolkit, is enough to learn whether the display
// that DISPLAY names accepts a connection.
constexpr const char* kXClientLibrary = "libX11.so.6";

// Whether the display opens; *error says why not. The client library is let go again, so a
// process whose display cannot be reached keeps neither it nor the toolkit.
bool DisplayOpens(std::string* error) {
    using OpenFn = void* (*)(const char*);
    using CloseFn = int (*)(void*);
    loader::UniqueModule x11(LoadLibraryA(kXClientLibrary));
    const auto open = loader::Lookup<OpenFn>(x11.get(), "XOpenDisplay");
    const auto close = loader::Lookup<CloseFn>(x11.get(), "XCloseDisplay");
    if (open == nullptr || close == nullptr) {
        *error = "cannot load the X client library: " + loader::LastError();
        return false;
    }
    void* display = open(nullptr);
    if (display == nullptr) {
        *error = std::string("cannot open display ") + std::getenv("DISPLAY");
        return false;
    }
    close(display);
    return true;
}

}  // namespace

std::unique_ptr<Backend> LoadGuiBackend(std::string* error) {
    if (!DisplayNamed()) {
        *error = "no display (DISPLAY is not set)";
        return nullptr;
    }
    // The window toolkit keeps its display connection and global state for the life of the
    // process, so the module, once loaded, is never unloaded.
    static HMODULE module = nullptr;
    if (module == nullptr) {
        if (!DisplayOpens(error)) return nullptr;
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

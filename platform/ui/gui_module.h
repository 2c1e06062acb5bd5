// The window backend lives in a module of its own (chequesign_ui_gui.so beside the platform
// library), loaded only when it is chosen, so that a process without a display never loads the
// window toolkit.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/backend.h"

namespace ui {

inline constexpr const char* kGuiModuleFile = "chequesign_ui_gui.so";
// The module's one entry: a new backend on the display that DISPLAY names, or nullptr with *error
// set when the display cannot be opened.
inline constexpr const char* kGuiEntryName = "CsCreateGuiBackend";
using PFN_CreateGuiBackend = Backend* (*)(std::string* error);

// Whether DISPLAY names a display at all; without one the module is never loaded.
bool DisplayNamed();
// Loads the module (once per process; it stays loaded) and makes a backend; nullptr with *error.
// The module is loaded only after the display has been seen to open.
std::unique_ptr<Backend> LoadGuiBackend(std::string* error);

}  // namespace ui

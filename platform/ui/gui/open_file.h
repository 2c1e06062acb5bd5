// The Open dialog as a window: the files of a folder under the request's filter choices, and a
// box for the name.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/open_file.h"

namespace ui::gui {

// The chosen path, or nullopt when the dialog was cancelled.
std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request);

}  // namespace ui::gui

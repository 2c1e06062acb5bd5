// The Open dialog as a window: the toolkit's file chooser with the request's filter choices.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/open_file.h"

namespace ui::gui {

// The filter "(*.pfx)|*.pfx|(*.p12)|*.p12" as the chooser's list of choices, one per line
// separated by tabs, each "description (pattern)"; patterns "a;b" become "{a,b}".
std::string ChooserFilter(const std::string& filter);
// The chosen path, or nullopt when the dialog was cancelled.
std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request);

}  // namespace ui::gui

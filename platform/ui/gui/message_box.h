// Message boxes as windows: the icon, the text and the buttons of the box's kind.
#pragma once

#include "platform/ui/dialog_template.h"
#include "platform/ui/messagebox_kinds.h"

namespace ui::gui {

// The box laid out in pixels for the dialog font of that size; the buttons' ids are the answers.
DialogTemplate MessageBoxTemplate(const MessageBoxRequest& request, int fontSize);
// Shows the box and returns the button pressed (the close box's answer for Escape).
int RunMessageBox(const MessageBoxRequest& request);

}  // namespace ui::gui

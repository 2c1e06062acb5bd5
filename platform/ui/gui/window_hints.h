// What the window manager is told about a dialog's window: a dialog (transient for the window
// that opened it, when there is one), without minimize, maximize or resizing, with a close box
// only where the dialog has one, and out of the taskbar where its template says so.
#pragma once

#include <FL/Fl_Window.H>

namespace ui::gui {

struct DialogHints {
    bool closeBox = true;
    bool inTaskbar = true;
};

// Shows the window (it must not be shown yet) with the hints in place before the window manager
// handles its mapping: window managers read most hints once, when they take a window on.
void ShowDialogWindow(Fl_Window& window, const DialogHints& hints);

}  // namespace ui::gui

#include "platform/ui/gui/window_hints.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

namespace ui::gui {
namespace {

// The Motif window-manager hints: which functions and decorations the frame offers.
struct MotifHints {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long kFunctionsGiven = 1, kDecorationsGiven = 2;
constexpr unsigned long kFunctionMove = 4, kFunctionClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16;

Atom AtomOf(const char* name) { return XInternAtom(fl_display, name, False); }

void SetHints(Window xid, const DialogHints& hints) {
    MotifHints motif{kFunctionsGiven | kDecorationsGiven, kFunctionMove, kDecorBorder | kDecorTitle, 0, 0};
    if (hints.closeBox) {
        motif.functions |= kFunctionClose;
        motif.decorations |= kDecorMenu;
    }
    const Atom motifAtom = AtomOf("_MOTIF_WM_HINTS");
    XChangeProperty(fl_display, xid, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&motif),
                    5);

    const Atom dialog = AtomOf("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(fl_display, xid, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    if (!hints.inTaskbar) {
        // Added to the states the toolkit may have set (modal).
        const Atom skip = AtomOf("_NET_WM_STATE_SKIP_TASKBAR");
        XChangeProperty(fl_display, xid, AtomOf("_NET_WM_STATE"), XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(&skip), 1);
    }
}

// Holds the display for this client alone, so that the window manager handles the window's
// mapping only after the hints are on it. Nothing done meanwhile waits for another client.
class ServerGrab {
public:
    ServerGrab() { XGrabServer(fl_display); }
    ~ServerGrab() {
        XUngrabServer(fl_display);
        XFlush(fl_display);
    }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;
};

}  // namespace

void ShowDialogWindow(Fl_Window& window, const DialogHints& hints) {
    // The toolkit makes the window and maps it in one call, and itself names the window it was
    // opened over (WM_TRANSIENT_FOR) for a modal one.
    ServerGrab grab;
    window.show();
    if (fl_xid(&window) != 0) SetHints(fl_xid(&window), hints);
}

}  // namespace ui::gui

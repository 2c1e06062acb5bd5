// The window backend: boxes, dialogs and the Open dialog as modal windows on the X display.
#include <FL/Fl.H>
#include <FL/x.H>

#include "platform/ui/backend.h"
#include "platform/ui/gui/dialog_window.h"
#include "platform/ui/gui/message_box.h"
#include "platform/ui/gui/open_file.h"
#include "platform/ui/gui_module.h"

#define CS_GUI_EXPORT extern "C" __attribute__((visibility("default")))

namespace ui::gui {
namespace {

class GuiBackend : public Backend {
public:
    std::string Name() const override { return "gui"; }
    bool CanShow() override { return true; }
    int ShowMessageBox(const MessageBoxRequest& request) override { return RunMessageBox(request); }
    void RunDialog(Dialog& dialog) override {
        DialogWindow window(dialog, MetricsFor(dialog.Template()));
        window.RunModal();
    }
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override {
        return gui::ChooseOpenFile(request);
    }
};

// Opens the display once for the process. The toolkit would end the process when it cannot open
// one, so the connection is made here first and handed to it.
bool OpenDisplay(std::string* error) {
    static bool open = false;
    if (open) return true;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = XDisplayName(nullptr);
        *error = std::string("cannot open display ") + (name ? name : "");
        return false;
    }
    fl_open_display(display);
    Fl::visual(FL_RGB);
    open = true;
    return true;
}

}  // namespace
}  // namespace ui::gui

CS_GUI_EXPORT ui::Backend* CsCreateGuiBackend(std::string* error) {
    try {
        if (!ui::gui::OpenDisplay(error)) return nullptr;
        return new ui::gui::GuiBackend();
    } catch (...) {
        *error = "the window backend failed to start";
        return nullptr;
    }
}

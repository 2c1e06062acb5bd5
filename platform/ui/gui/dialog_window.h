// A dialog as a modal window: one view per control of the template, laid out in pixels, with
// the keyboard of a dialog (Tab, Enter for the default button, Escape, Space on a button).
#pragma once

#include <FL/Fl_Double_Window.H>

#include <exception>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/gui/geometry.h"

namespace ui::gui {

class ControlView;

// The metrics a template is drawn with on this display (the display must be open).
Metrics MetricsFor(const DialogTemplate& tmpl);

class DialogWindow : public Fl_Double_Window {
public:
    DialogWindow(Dialog& dialog, const Metrics& metrics);

    // Shows the window centred on the screen and runs events until the dialog has ended.
    void RunModal();

    Dialog& dialog() { return dialog_; }
    const Metrics& metrics() const { return metrics_; }
    // Handles a key for the dialog; false when the key means nothing here.
    bool HandleKey(int key, const char* text);
    // Runs one of the dialog's actions; an exception ends the dialog and waits for RunModal.
    template <typename Action>
    void Act(Action&& action) {
        try {
            action();
        } catch (...) {
            if (!error_) error_ = std::current_exception();
            if (!dialog_.Ended()) dialog_.End(kDialogNotShown);
        }
        Sync();
    }
    // Brings the window up to date with the dialog: focus, enabled states, texts.
    void Sync();

    int handle(int event) override;

protected:
    void draw() override;

private:
    static void OnWindowCallback(Fl_Widget* widget, void* data);
    ControlView* ViewOf(int id);
    int PreviousTabStop(int id) const;

    Dialog& dialog_;
    Metrics metrics_;
    std::vector<ControlView*> views_;  // owned by the window as its children
    std::exception_ptr error_;
};

}  // namespace ui::gui

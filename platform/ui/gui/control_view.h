// One control of a dialog window. It keeps nothing of the control's text: edits draw what the
// dialog object holds (the mask for a password), so the text lives only in the dialog's buffer.
#pragma once

#include <FL/Fl_Widget.H>

#include <memory>

#include "platform/ui/dialog_template.h"

class Fl_RGB_Image;

namespace ui::gui {

class DialogWindow;

class ControlView : public Fl_Widget {
public:
    ControlView(DialogWindow& owner, const ControlTemplate& tmpl, const Rect& pixels);
    ~ControlView() override;
    int id() const { return tmpl_.id; }
    const ControlTemplate& tmpl() const { return tmpl_; }
    // Whether the keyboard focus can rest here.
    bool Focusable() const;

    int handle(int event) override;

protected:
    void draw() override;

private:
    void DrawStatic();
    void DrawEdit();
    void DrawButton();
    void DrawFrame();
    void DrawIcon();
    bool Enabled() const;
    bool Focused() const;

    DialogWindow& owner_;
    const ControlTemplate& tmpl_;
    bool pressed_ = false;
    std::unique_ptr<Fl_RGB_Image> image_;
};

}  // namespace ui::gui

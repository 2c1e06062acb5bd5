/*
 * Draws one dialog control with the toolkit and turns mouse input into the dialog's actions. Each
 * draw reads the text, enabled state and focus from the owner's Dialog, so the view holds only the
 * pressed look of a button and an icon's image. Focus changes and clicks go through the owner's
 * Act, which runs them against the dialog and then calls Sync to bring every view up to date. Keys
 * are left to the window.
 */
#include "platform/ui/gui/control_view.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include "platform/secret/wipe.h"
#include "platform/ui/gui/colors.h"
#include "platform/ui/gui/dialog_window.h"
#include "platform/ui/gui/stock_icons.h"

namespace ui::gui {
namespace {

// Pixels between an edit's edge and its text, on both sides, so the text area is w() - 6 wide.
constexpr int kTextPadding = 3;

// The template's bold style picks the bold face; every other control uses the plain dialog font.
Fl_Font FontOf(const ControlTemplate& c) { return c.Has(kBold) ? kDialogBoldFont : kDialogFont; }

// A sunken or raised 3D border of two pixels, as dialog controls have.
void Border3D(int x, int y, int w, int h, bool sunken) {
    // Fixed colours for the bevel: a raised border is light at top-left and dark at bottom-right,
    // and a sunken one swaps them, with one outer line at the edge and one inner line a pixel
    // inside.
    const Fl_Color light = FL_WHITE, dark = ToFl(0xA0A0A0, 0), darker = ToFl(0x696969, 0), face = ToFl(0xE3E3E3, 0);
    const Fl_Color topLeftOuter = sunken ? dark : light, bottomRightOuter = sunken ? light : darker;
    const Fl_Color topLeftInner = sunken ? darker : face, bottomRightInner = sunken ? face : dark;
    fl_color(topLeftOuter);
    fl_xyline(x, y, x + w - 1);
    fl_yxline(x, y, y + h - 1);
    fl_color(bottomRightOuter);
    fl_xyline(x, y + h - 1, x + w - 1);
    fl_yxline(x + w - 1, y, y + h - 1);
    fl_color(topLeftInner);
    fl_xyline(x + 1, y + 1, x + w - 2);
    fl_yxline(x + 1, y + 1, y + h - 2);
    fl_color(bottomRightInner);
    fl_xyline(x + 1, y + h - 2, x + w - 2);
    fl_yxline(x + w - 2, y + 1, y + h - 2);
}

}  // namespace

// An icon whose RGBA buffer holds exactly width * height * 4 bytes (4096 for 32 by 32) gets its
// own image; any other icon takes the stock size and draws a stock icon.
ControlView::ControlView(DialogWindow& owner, const ControlTemplate& tmpl, const Rect& pixels)
    : Fl_Widget(pixels.x, pixels.y, pixels.width, pixels.height), owner_(owner), tmpl_(tmpl) {
    if (tmpl.kind == ControlClass::Icon && tmpl.image && tmpl.image->width > 0 && tmpl.image->height > 0 &&
        tmpl.image->rgba.size() == static_cast<std::size_t>(tmpl.image->width) * tmpl.image->height * 4) {
        image_ = std::make_unique<Fl_RGB_Image>(tmpl.image->rgba.data(), tmpl.image->width, tmpl.image->height, 4);
        // An icon control takes the size of its icon.
        size(tmpl.image->width, tmpl.image->height);
    } else if (tmpl.kind == ControlClass::Icon) {
        size(kStockIconSize, kStockIconSize);
    }
}

// Defaulted here, where Fl_RGB_Image is complete, because the header only declares it and the
// unique_ptr needs the full type to delete it.
ControlView::~ControlView() = default;

// A control with kStaticId has no state in the dialog, so it always counts as enabled.
bool ControlView::Enabled() const { return tmpl_.id == kStaticId || owner_.dialog().IsEnabled(tmpl_.id); }

// A control with kStaticId never has the focus, even if the dialog's focus id matches it.
bool ControlView::Focused() const { return tmpl_.id != kStaticId && owner_.dialog().Focus() == tmpl_.id; }

// Only edits and buttons that have their own id and are enabled can hold the keyboard focus.
bool ControlView::Focusable() const {
    return (tmpl_.kind == ControlClass::Edit || tmpl_.kind == ControlClass::Button) && tmpl_.id != kStaticId &&
           Enabled();
}

// Accepting FOCUS and UNFOCUS only when focusable keeps the toolkit's focus off statics and
// frames. A press marks a button pressed and moves the dialog's focus, a drag tracks whether the
// pointer is still inside, and a release is a click only when it ends inside.
int ControlView::handle(int event) {
    Dialog& d = owner_.dialog();
    switch (event) {
        case FL_FOCUS:
        case FL_UNFOCUS:
            return Focusable() ? 1 : 0;
        case FL_PUSH:
            if (!Focusable()) return 0;
            if (tmpl_.kind == ControlClass::Button) pressed_ = true;
            owner_.Act([&] { d.SetFocus(tmpl_.id); });
            return 1;
        case FL_DRAG:
            // Flips pressed_ only when it disagrees with where the pointer is, so a button redraws
            // only as the pointer crosses its edge.
            if (tmpl_.kind == ControlClass::Button && pressed_ != (Fl::event_inside(this) != 0)) {
                pressed_ = !pressed_;
                redraw();
            }
            return 1;
        case FL_RELEASE:
            if (tmpl_.kind == ControlClass::Button) {
                // Releasing outside the button cancels the press without a click.
                const bool click = pressed_ && Fl::event_inside(this);
                pressed_ = false;
                if (click) owner_.Act([&] { d.Click(tmpl_.id); });
                redraw();
            }
            return 1;
        default:
            return 0;  // keys go to the window, which knows the dialog's keyboard
    }
}

void ControlView::draw() {
    switch (tmpl_.kind) {
        case ControlClass::Static: DrawStatic(); break;
        case ControlClass::Edit: DrawEdit(); break;
        case ControlClass::Button: DrawButton(); break;
        case ControlClass::Frame: DrawFrame(); break;
        case ControlClass::Icon: DrawIcon(); break;
        // Pictures are decoration and draw nothing.
        case ControlClass::Picture: break;  // decoration
    }
}

void ControlView::DrawStatic() {
    // A static with kStaticId shows its template text; one with an id shows the dialog's current
    // text. Either way the accelerator mark is removed.
    const std::string text = WithoutAccelerator(tmpl_.id == kStaticId ? tmpl_.text : owner_.dialog().GetText(tmpl_.id));
    if (tmpl_.backColor != kNoColor) {
        fl_color(ToFl(tmpl_.backColor, 0));
        fl_rectf(x(), y(), w(), h());
    }
    fl_font(FontOf(tmpl_), owner_.metrics().fontSize);
    fl_color(ToFl(Enabled() ? kTextColor : kGrayTextColor, 0));
    // Clipped to the control, so wrapped text that runs long is cut at its bottom edge.
    fl_push_clip(x(), y(), w(), h());
    fl_draw(text.c_str(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_INSIDE, nullptr, 0);
    fl_pop_clip();
}

void ControlView::DrawEdit() {
    Dialog& d = owner_.dialog();
    const bool editable = d.IsEditable(tmpl_.id);
    fl_color(ToFl(editable ? kWindowColor : kFaceColor, 0));
    fl_rectf(x(), y(), w(), h());
    if (tmpl_.Has(kBorder)) Border3D(x(), y(), w(), h(), true);
    // The text as drawn: the mask for a password, never its characters.
    std::string shown = d.DisplayText(tmpl_.id);
    fl_font(FontOf(tmpl_), owner_.metrics().fontSize);
    const int left = x() + kTextPadding, width = w() - 2 * kTextPadding;
    // Width rounded to the nearest pixel.
    const int textWidth = static_cast<int>(fl_width(shown.c_str(), static_cast<int>(shown.size())) + 0.5);
    // A field that scrolls keeps the end of the text, where typing goes, in view.
    const int shift = textWidth > width - 2 ? textWidth - (width - 2) : 0;
    // Puts the line's middle at the control's vertical middle.
    const int baseline = y() + (h() + fl_height()) / 2 - fl_descent();
    // Clipped inside the two-pixel border so a shifted text never draws over it.
    fl_push_clip(x() + 2, y() + 2, w() - 4, h() - 4);
    fl_color(ToFl(Enabled() ? kTextColor : kGrayTextColor, 0));
    fl_draw(shown.c_str(), static_cast<int>(shown.size()), left - shift, baseline);
    // The caret sits at the end of the text, since typing only appends there.
    if (Focused() && editable) {
        fl_color(FL_BLACK);
        const int caret = left - shift + textWidth;
        fl_yxline(caret, baseline - fl_height() + fl_descent() + 1, baseline + fl_descent() - 1);
    }
    fl_pop_clip();
    // The display text is wiped once drawn, so no copy outlives the draw.
    secret::Wipe(shown);
}

void ControlView::DrawButton() {
    const bool defaultButton = tmpl_.Has(kDefaultButton);
    int bx = x(), by = y(), bw = w(), bh = h();
    fl_color(ToFl(kFaceColor, 0));
    fl_rectf(bx, by, bw, bh);
    // A default button gets a one-pixel black frame, and its bevel and caption move one pixel
    // inward on every side.
    if (defaultButton) {
        fl_color(FL_BLACK);
        fl_rect(bx, by, bw, bh);
        ++bx, ++by, bw -= 2, bh -= 2;
    }
    Border3D(bx, by, bw, bh, pressed_);
    const std::string caption = WithoutAccelerator(tmpl_.text);
    fl_font(FontOf(tmpl_), owner_.metrics().fontSize);
    fl_color(ToFl(Enabled() ? kTextColor : kGrayTextColor, 0));
    // A pressed caption moves one pixel down and right, as a sunken face.
    const int offset = pressed_ ? 1 : 0;
    fl_draw(caption.c_str(), bx + offset, by + offset, bw, bh, FL_ALIGN_CENTER | FL_ALIGN_CLIP, nullptr, 0);
    if (Focused()) {
        fl_color(FL_BLACK);
        fl_line_style(FL_DOT);
        // The focus mark is dotted three pixels inside the bevel; resetting the line style keeps
        // later drawing solid.
        fl_rect(bx + 3, by + 3, bw - 6, bh - 6);
        fl_line_style(0);
    }
}

void ControlView::DrawFrame() {
    if (tmpl_.backColor != kNoColor) {
        fl_color(ToFl(tmpl_.backColor, 0));
        fl_rectf(x(), y(), w(), h());
    }
    // A tab fills over any back colour and has lines on its top and sides but none at the bottom.
    if (!tmpl_.text.empty()) {  // a tab of a property frame
        fl_color(ToFl(kWindowColor, 0));
        fl_rectf(x(), y(), w(), h());
        fl_color(ToFl(0xA0A0A0, 0));
        fl_xyline(x(), y(), x() + w() - 1);
        fl_yxline(x(), y(), y() + h() - 1);
        fl_yxline(x() + w() - 1, y(), y() + h() - 1);
        fl_font(kDialogFont, owner_.metrics().fontSize);
        fl_color(ToFl(kTextColor, 0));
        fl_draw(WithoutAccelerator(tmpl_.text).c_str(), x(), y(), w(), h(), FL_ALIGN_CENTER, nullptr, 0);
    }
    // The border colour is drawn last so it lies on top of the fill and the tab lines.
    if (tmpl_.borderColor != kNoColor) {
        fl_color(ToFl(tmpl_.borderColor, 0));
        fl_rect(x(), y(), w(), h());
    }
}

void ControlView::DrawIcon() {
    // Draws the template's own image when it was loaded, otherwise the stock icon named by the
    // control's text.
    if (image_)
        image_->draw(x(), y());
    else
        DrawStockIcon(tmpl_.text, x(), y());
}

}  // namespace ui::gui

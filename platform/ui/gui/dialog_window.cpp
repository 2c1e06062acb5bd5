#include "platform/ui/gui/dialog_window.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string_view>

#include "platform/secret/wipe.h"
#include "platform/text/utf8.h"
#include "platform/ui/gui/colors.h"
#include "platform/ui/gui/control_view.h"
#include "platform/ui/gui/window_hints.h"
#include "platform/ui/messagebox.h"

namespace ui::gui {

Metrics MetricsFor(const DialogTemplate& tmpl) {
    Metrics m;
    float h = 96, v = 96;
    Fl::screen_dpi(h, v);
    m.dpi = h > 0 ? static_cast<int>(h + 0.5f) : 96;
    m.fontSize = PointsToPixels(tmpl.fontSize > 0 ? tmpl.fontSize : 8, m.dpi);
    fl_font(kDialogFont, m.fontSize);
    m.baseX = AverageCharWidth(static_cast<int>(fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 0.5));
    m.baseY = fl_height();
    m.units = tmpl.units;
    return m;
}

DialogWindow::DialogWindow(Dialog& dialog, const Metrics& metrics)
    : Fl_Double_Window(0, 0, metrics.X(dialog.Template().rect.width), metrics.Y(dialog.Template().rect.height),
                       dialog.Template().caption.c_str()),
      dialog_(dialog),
      metrics_(metrics) {
    const DialogTemplate& t = dialog.Template();
    for (const ControlTemplate& c : t.controls) {
        if (c.Has(kHidden)) continue;
        views_.push_back(new ControlView(*this, c, metrics.ToPixels(c.rect)));
    }
    end();
    callback(OnWindowCallback, this);
    color(ToFl(t.backColor, kFaceColor));
    // Centred on the screen, whatever position the template gives.
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh);
    position(sx + (sw - w()) / 2, sy + (sh - h()) / 2);
    set_modal();
}

void DialogWindow::OnWindowCallback(Fl_Widget*, void* data) {
    auto* self = static_cast<DialogWindow*>(data);
    // Escape reaches the window when no control took it; anything else is the window manager's
    // close. The frame offers a close box only when the template asks for a system menu, but a
    // window manager that closes the window all the same gets the dialog's close answer (Cancel).
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
        self->Act([&] { self->dialog_.PressEscape(); });
    } else {
        self->Act([&] { self->dialog_.PressClose(); });
    }
}

ControlView* DialogWindow::ViewOf(int id) {
    if (id == kStaticId) return nullptr;
    for (ControlView* v : views_)
        if (v->id() == id) return v;
    return nullptr;
}

int DialogWindow::PreviousTabStop(int id) const {
    // The tab stop whose next one is id.
    const int first = dialog_.FirstTabStop();
    int candidate = first;
    for (std::size_t i = 0; i <= dialog_.Template().controls.size(); ++i) {
        const int next = dialog_.NextTabStop(candidate);
        if (next == id) return candidate;
        if (next == first) break;
        candidate = next;
    }
    return first;
}

bool DialogWindow::HandleKey(int key, const char* text) {
    Dialog& d = dialog_;
    const int focus = d.Focus();
    const ControlTemplate* focused = d.ControlOf(focus);
    const bool onButton = focused && focused->kind == ControlClass::Button && d.IsEnabled(focus);
    switch (key) {
        case FL_Tab:
            Act([&] { d.SetFocus(Fl::event_shift() ? PreviousTabStop(focus) : d.NextTabStop(focus)); });
            return true;
        case FL_Enter:
        case FL_KP_Enter:
            Act([&] {
                if (onButton) {
                    d.Click(focus);
                } else if (const std::optional<int> button = d.DefaultButton(); button && d.IsEnabled(*button)) {
                    d.Click(*button);
                } else {
                    fl_beep();
                }
            });
            return true;
        case FL_Escape:
            Act([&] { d.PressEscape(); });
            return true;
        case FL_BackSpace:
            if (!d.IsEditable(focus)) return false;
            Act([&] {
                if (!d.Backspace(focus)) fl_beep();
            });
            return true;
        default:
            break;
    }
    if (onButton && text && text[0] == ' ' && text[1] == '\0') {
        Act([&] { d.Click(focus); });
        return true;
    }
    if (!d.IsEditable(focus) || text == nullptr || text[0] == '\0' || Fl::event_ctrl() || Fl::event_alt()) return false;
    const bool masked = focused->Has(kPassword);
    Act([&] {
        // The toolkit gives the key's text in UTF-8, as the dialog keeps it: whole characters.
        const std::string_view typed(text);
        for (std::size_t i = 0; i < typed.size();) {
            const std::size_t size = std::min(std::max<std::size_t>(text::Utf8CharSize(typed[i]), 1), typed.size() - i);
            const std::string_view character = typed.substr(i, size);
            i += size;
            if (static_cast<unsigned char>(character[0]) < 0x20 || character[0] == 0x7F) continue;
            if (!d.TypeChar(focus, character)) {
                fl_beep();
                break;
            }
        }
    });
    // The toolkit's copy of a key typed into a password field goes as soon as the key is taken.
    if (masked && Fl::e_text != nullptr && Fl::e_length > 0) secret::Wipe(Fl::e_text, static_cast<std::size_t>(Fl::e_length));
    return true;
}

int DialogWindow::handle(int event) {
    if (event == FL_KEYBOARD && HandleKey(Fl::event_key(), Fl::event_text())) return 1;
    return Fl_Double_Window::handle(event);
}

void DialogWindow::Sync() {
    if (dialog_.Ended()) return;
    for (ControlView* v : views_) {
        if (v->id() == kStaticId) continue;
        if (dialog_.IsEnabled(v->id()))
            v->activate();
        else
            v->deactivate();
    }
    ControlView* focus = ViewOf(dialog_.Focus());
    if (focus && focus->Focusable()) Fl::focus(focus);
    redraw();
}

void DialogWindow::draw() {
    fl_color(color());
    fl_rectf(0, 0, w(), h());
    draw_children();
}

void DialogWindow::RunModal() {
    size_range(w(), h(), w(), h());  // a dialog keeps the size its template gives
    const DialogTemplate& t = dialog_.Template();
    ShowDialogWindow(*this, {.closeBox = t.Has(kSysMenu), .inTaskbar = !t.Has(kNoTaskbar)});
    Sync();
    while (!dialog_.Ended()) {
        if (!shown()) {  // taken down from outside: as the close box
            Act([&] { dialog_.PressClose(); });
            if (!dialog_.Ended()) dialog_.End(IDCANCEL);
            break;
        }
        Fl::wait();
    }
    hide();
    Fl::flush();
    if (error_) std::rethrow_exception(error_);
}

}  // namespace ui::gui

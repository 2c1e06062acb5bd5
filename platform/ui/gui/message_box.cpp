/*
 * Lays out a message box as a pixel template of icon, text and buttons, then runs it as an
 * ordinary Dialog in a DialogWindow. The box's handler ends the dialog with the pressed button's
 * id, which is the answer, and ends it with the type's close answer for Escape and the close box.
 * The font is measured twice: once to size the text before the template exists, and again from the
 * finished template for the window.
 */
#include "platform/ui/gui/message_box.h"

#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/ui/dialog.h"
#include "platform/ui/gui/colors.h"
#include "platform/ui/gui/dialog_window.h"
#include "platform/ui/gui/stock_icons.h"
#include "platform/ui/messagebox.h"

namespace ui::gui {
namespace {

// Layout sizes in pixels, since the template uses Units::Pixels.
constexpr int kMargin = 12;
constexpr int kTextWidth = 360;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMinWidth = 180;

class BoxHandler : public DialogHandler {
public:
    explicit BoxHandler(UINT type) : type_(type) {}
    void OnCommand(Dialog& dialog, int id) override { dialog.End(id); }
    void OnEscape(Dialog& dialog) override { dialog.End(CloseAnswer(type_)); }
    void OnClose(Dialog& dialog) override { dialog.End(CloseAnswer(type_)); }

private:
    UINT type_;
};

}  // namespace

DialogTemplate MessageBoxTemplate(const MessageBoxRequest& request, int fontSize) {
    DialogTemplate t;
    t.name = "MessageBox";
    t.caption = request.title;
    t.units = Units::Pixels;
    t.style = kPopup | kCaption | kSysMenu | kModalFrame;

    const std::string_view icon = IconWord(request.type);
    const bool hasIcon = icon != "none" && icon != "invalid";
    const int textLeft = hasIcon ? kMargin + kStockIconSize + kMargin : kMargin;
    fl_font(kDialogFont, fontSize);
    // With textW preset to 360, fl_measure wraps the text at that width and returns the size it
    // needs; textW is at least 1 even for an empty text.
    int textW = kTextWidth, textH = 0;
    fl_measure(request.text.c_str(), textW, textH, 0);
    textW = std::max(textW, 1);
    const int contentH = std::max(textH, hasIcon ? kStockIconSize : 0);

    const std::vector<int> buttons = ButtonsOf(request.type);
    const int count = static_cast<int>(buttons.size());
    // Example: three buttons take 3 * 75 + 2 * 6 = 237 pixels.
    const int buttonsW = count * kButtonWidth + (count - 1) * kButtonGap;
    // The widest of the text row, the button row with its margins and the 180-pixel minimum; those
    // three buttons alone give 237 + 24 = 261.
    const int width = std::max({textLeft + textW + kMargin, buttonsW + 2 * kMargin, kMinWidth});
    const int buttonsTop = kMargin + contentH + kMargin;
    t.rect = {0, 0, width, buttonsTop + kButtonHeight + kMargin};

    if (hasIcon) {
        ControlTemplate c;
        c.kind = ControlClass::Icon;
        c.text = std::string(icon);
        c.rect = {kMargin, kMargin, kStockIconSize, kStockIconSize};
        t.controls.push_back(c);
    }
    ControlTemplate text;
    text.kind = ControlClass::Static;
    text.text = request.text;
    // When the icon is taller than the text, the text is centred against it.
    text.rect = {textLeft, kMargin + (contentH - textH) / 2, textW + 1, textH};
    text.style = kLeftAlign;
    t.controls.push_back(text);

    // The button row is centred in the box.
    int x = (width - buttonsW) / 2;
    for (int i = 0; i < count; ++i) {
        ControlTemplate b;
        b.id = buttons[static_cast<std::size_t>(i)];
        b.kind = ControlClass::Button;
        b.text = std::string(ButtonCaption(b.id));
        b.rect = {x, buttonsTop, kButtonWidth, kButtonHeight};
        // Every button is a tab stop, and the first one is the default that Enter presses.
        b.style = kTabStop | (i == 0 ? kDefaultButton : 0u);
        t.controls.push_back(b);
        x += kButtonWidth + kButtonGap;
    }
    return t;
}

int RunMessageBox(const MessageBoxRequest& request) {
    // A default template gives the dialog font's size before the box exists; the box's own metrics
    // are taken again once it is laid out.
    DialogTemplate probe;
    const Metrics font = MetricsFor(probe);
    const DialogTemplate t = MessageBoxTemplate(request, font.fontSize);
    BoxHandler handler(request.type);
    Dialog dialog(t, handler);
    // When Init ends the dialog, its result is returned without opening a window.
    if (!dialog.Init()) return dialog.Result();
    Metrics metrics = MetricsFor(t);
    DialogWindow window(dialog, metrics);
    window.RunModal();
    return dialog.Result();
}

}  // namespace ui::gui

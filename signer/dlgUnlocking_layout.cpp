#include "signer/dlgUnlocking_layout.h"

namespace signer {
namespace {

using ui::ControlClass;
using ui::ControlTemplate;

constexpr std::int32_t kBackground = 0xF2F2EE;
constexpr std::int32_t kBand = 0x86D1F2;
constexpr std::int32_t kOutline = 0xBDCBE3;

// The client area: the window is drawn this size inside its frame.
constexpr int kWidth = 6210;
constexpr int kHeight = 3900;
// The input area is a borderless panel; the positions of its controls are given relative to it.
// It keeps the same margin to the client area's left, right and bottom edges.
constexpr int kPanelLeft = 180;
constexpr int kPanelTop = 1470;
constexpr int kPanelWidth = kWidth - 2 * kPanelLeft;
constexpr int kPanelHeight = kHeight - kPanelTop - kPanelLeft;
// The band behind the heading, across the whole width of the client area.
constexpr int kBandLeft = 0;
constexpr int kBandTop = 0;
constexpr int kBandHeight = 720;

ui::Rect InPanel(int x, int y, int width, int height) { return {kPanelLeft + x, kPanelTop + y, width, height}; }
ui::Rect InBand(int x, int y, int width, int height) { return {kBandLeft + x, kBandTop + y, width, height}; }

ControlTemplate Control(int id, const char* name, ControlClass kind, const char* text, ui::Rect rect,
                        std::uint32_t style) {
    ControlTemplate c;
    c.id = id;
    c.name = name;
    c.kind = kind;
    c.text = text;
    c.rect = rect;
    c.style = style;
    return c;
}

}  // namespace

ui::DialogTemplate UnlockingDialogTemplate() {
    ui::DialogTemplate d;
    d.name = "dlgUnlocking";
    d.caption = "Zorvan - Digital Signature Authentication";
    d.fontName = "MS Sans Serif";
    d.fontSize = 8.25;
    d.units = ui::Units::Twips;
    d.rect = {0, 0, kWidth, kHeight};
    // A fixed dialog frame without minimize, maximize or close box, and no taskbar button.
    d.style = ui::kPopup | ui::kCaption | ui::kFixedFrame | ui::kCenterScreen | ui::kNoTaskbar;
    d.backColor = kBackground;

    ControlTemplate band = Control(ui::kStaticId, "picBand", ControlClass::Frame, "", InBand(0, 0, kWidth, kBandHeight), 0);
    band.backColor = kBand;
    band.borderColor = kOutline;
    ControlTemplate panel = Control(ui::kStaticId, "picInput", ControlClass::Frame, "", InPanel(0, 0, kPanelWidth, kPanelHeight), 0);
    panel.borderColor = kOutline;

    const std::uint32_t edit = ui::kBorder | ui::kTabStop | ui::kAutoHScroll;
    const std::uint32_t button = ui::kTabStop | ui::kBold;
    ControlTemplate password =
        Control(102, "txtPassword", ControlClass::Edit, "", InPanel(1800, 840, 3165, 315), edit | ui::kPassword);
    password.passwordChar = '*';

    d.controls = {
        band,
        Control(ui::kStaticId, "Label1", ControlClass::Static, "Digital Signature Authentication",
                InBand(1755, 180, 3600, 255), ui::kBold),
        panel,
        Control(ui::kStaticId, "Label3", ControlClass::Static, "Digital Certificate", InPanel(120, 300, 1575, 255), 0),
        Control(101, "txtFilePath", ControlClass::Edit, "", InPanel(1800, 240, 3165, 315), edit | ui::kDisabled),
        Control(103, "cmdBrowse", ControlClass::Button, "...", InPanel(5160, 240, 495, 315), button),
        Control(ui::kStaticId, "lblLabels(0)", ControlClass::Static, "PIN", InPanel(120, 900, 1575, 255), 0),
        password,
        Control(104, "cmdOK", ControlClass::Button, "OK", InPanel(1800, 1650, 1335, 375), button | ui::kDefaultButton),
        Control(105, "cmdCancel", ControlClass::Button, "Cancel", InPanel(3270, 1650, 1335, 375),
                button | ui::kCancelButton),
    };
    return d;
}

}  // namespace signer

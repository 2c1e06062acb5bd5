// Colours and fonts the windows are drawn with.
#pragma once

#include <FL/Enumerations.H>

#include <cstdint>

#include "platform/ui/dialog_template.h"

namespace ui::gui {

// The dialog font ("MS Sans Serif" on the platform the templates come from) and its bold face.
inline constexpr Fl_Font kDialogFont = FL_HELVETICA;
inline constexpr Fl_Font kDialogBoldFont = FL_HELVETICA_BOLD;

// The face of dialogs and buttons, and the colours of text.
inline constexpr std::int32_t kFaceColor = 0xF0F0F0;
inline constexpr std::int32_t kWindowColor = 0xFFFFFF;
inline constexpr std::int32_t kTextColor = 0x000000;
inline constexpr std::int32_t kGrayTextColor = 0x6D6D6D;

// A template colour (0xRRGGBB), or the fallback where it has none.
inline Fl_Color ToFl(std::int32_t rgb, std::int32_t fallback) {
    const std::int32_t c = rgb == kNoColor ? fallback : rgb;
    return fl_rgb_color(static_cast<uchar>((c >> 16) & 0xFF), static_cast<uchar>((c >> 8) & 0xFF),
                        static_cast<uchar>(c & 0xFF));
}

}  // namespace ui::gui

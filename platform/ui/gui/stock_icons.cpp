/*
 * Draws the four message-box icons with the toolkit's drawing calls inside a kStockIconSize square
 * whose top left corner is x, y. Information and question are a blue disc under a white glyph,
 * error a red disc under a white cross, and exclamation a yellow triangle under a black glyph; an
 * unknown word draws nothing.
 */
#include "platform/ui/gui/stock_icons.h"

#include <FL/fl_draw.H>

#include "platform/ui/gui/colors.h"

namespace ui::gui {
namespace {

void Glyph(const char* text, int x, int y, Fl_Color color) {
    fl_color(color);
    fl_font(kDialogBoldFont, 22);
    fl_draw(text, x, y, kStockIconSize, kStockIconSize, FL_ALIGN_CENTER);
}

void Disc(int x, int y, std::int32_t rgb) {
    fl_color(ToFl(rgb, rgb));
    fl_pie(x, y, kStockIconSize, kStockIconSize, 0, 360);
}

}  // namespace

void DrawStockIcon(std::string_view word, int x, int y) {
    if (word == "information") {
        Disc(x, y, 0x1C5FC8);
        Glyph("i", x, y, FL_WHITE);
    } else if (word == "question") {
        Disc(x, y, 0x1C5FC8);
        Glyph("?", x, y, FL_WHITE);
    } else if (word == "exclamation") {
        fl_color(ToFl(0xF5C400, 0));
        // The apex is at the top middle and the base one pixel above the bottom; at size 32 the
        // corners are (x+16, y+1), (x+31, y+30) and (x, y+30).
        fl_polygon(x + kStockIconSize / 2, y + 1, x + kStockIconSize - 1, y + kStockIconSize - 2, x,
                   y + kStockIconSize - 2);
        Glyph("!", x, y + 3, FL_BLACK);
    } else if (word == "error") {
        Disc(x, y, 0xD42020);
        fl_color(FL_WHITE);
        fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
        // The cross spans 10 to 22, centred on 16, the middle of a 32 square.
        fl_line(x + 10, y + 10, x + 22, y + 22);
        fl_line(x + 22, y + 10, x + 10, y + 22);
        // Resets the width and cap so later drawing is not four pixels thick.
        fl_line_style(0);
    }
}

}  // namespace ui::gui

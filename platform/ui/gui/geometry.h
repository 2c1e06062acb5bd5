// From a template's units to pixels on this screen: dialog units through the dialog font's
// average character size, twips through the screen's resolution.
#pragma once

#include "platform/ui/dialog_template.h"

namespace ui::gui {

struct Metrics {
    int dpi = 96;        // the screen's resolution, dots per inch
    int fontSize = 11;   // the dialog font's height in pixels
    int baseX = 6;       // average character width of the dialog font
    int baseY = 13;      // its line height
    Units units = Units::DialogUnits;

    int X(int value) const;  // a horizontal length or position
    int Y(int value) const;  // a vertical one
    // By its corners, so that edges that meet in the template meet on the screen, and a control
    // laid out to the client area's edge reaches it, whatever the rounding.
    Rect ToPixels(const Rect& r) const {
        return {X(r.x), Y(r.y), X(r.x + r.width) - X(r.x), Y(r.y + r.height) - Y(r.y)};
    }
};

// a * b / c rounded to the nearest integer.
int MulDiv(int a, int b, int c);
// The pixel height of a font of that point size.
int PointsToPixels(double points, int dpi);
// The average character width from the width of "A".."Z" "a".."z" drawn in the font.
int AverageCharWidth(int widthOfLetters);

}  // namespace ui::gui

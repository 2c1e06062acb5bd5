/*
 * Converts template measures to pixels, rounding each conversion to the nearest pixel.
 */
#include "platform/ui/gui/geometry.h"

#include <cmath>

namespace ui::gui {

int MulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    // Computed in double so that a * b cannot overflow an int; a zero divisor yields 0.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

// Example: 8 points at 96 dpi gives 10.67, which rounds to 11.
int PointsToPixels(double points, int dpi) { return static_cast<int>(std::lround(points * dpi / 72.0)); }

// Halves the width of two characters, rounding: 312 gives 12, then 13 / 2 = 6.
int AverageCharWidth(int widthOfLetters) { return (widthOfLetters / 26 + 1) / 2; }

int Metrics::X(int value) const {
    switch (units) {
        // Four dialog units make one average character width; twips are 1440 to the inch.
        case Units::DialogUnits: return MulDiv(value, baseX, 4);
        case Units::Twips: return MulDiv(value, dpi, 1440);
        case Units::Pixels: break;
    }
    return value;
}

int Metrics::Y(int value) const {
    switch (units) {
        case Units::DialogUnits: return MulDiv(value, baseY, 8);
        case Units::Twips: return MulDiv(value, dpi, 1440);
        case Units::Pixels: break;
    }
    return value;
}

}  // namespace ui::gui

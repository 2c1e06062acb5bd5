// The icons of message boxes, drawn: information, question, exclamation, error.
#pragma once

#include <string_view>

namespace ui::gui {

inline constexpr int kStockIconSize = 32;

// Draws the icon named by its word ("information", ...) with its top left corner at x, y.
void DrawStockIcon(std::string_view word, int x, int y);

}  // namespace ui::gui

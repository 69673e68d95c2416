#pragma once
// Colours of the issue grids, as COLORREF values (0x00BBGGRR), so that they
// read the same in the models and in the Qt views.

#include <cstdint>

namespace grid_colors {

using ColorRef = std::uint32_t;

inline constexpr int Red(ColorRef c) { return static_cast<int>(c & 0xFF); }
inline constexpr int Green(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int Blue(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }
inline constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}

// The same colour as 0xRRGGBB, as the grid's cell styles and Qt take it.
inline constexpr std::uint32_t ToRgb(ColorRef c) {
  return (static_cast<std::uint32_t>(Red(c)) << 16) | (static_cast<std::uint32_t>(Green(c)) << 8) |
         static_cast<std::uint32_t>(Blue(c));
}

inline constexpr ColorRef kWhite = 0xFFFFFF;
inline constexpr ColorRef kWindow = kWhite;           // the system's window colour
inline constexpr ColorRef kOverdueReminder = 0x6464FF;  // red 255, green 100, blue 100
inline constexpr ColorRef kLink = 0xC56A31;           // red 49, green 106, blue 197
inline constexpr ColorRef kLinkHot = 0x00A9F9;        // red 249, green 169, blue 0
inline constexpr ColorRef kLinkPressed = 0xFF5606;    // red 6, green 86, blue 255
inline constexpr int kBoldWeight = 700;

}  // namespace grid_colors

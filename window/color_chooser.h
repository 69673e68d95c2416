#pragma once
// The colour dialog of the Issues window's Set Alternate Color command. The
// desktop shows the dialog; tests answer it.

#include <array>
#include <optional>

// A colour as 0x00BBGGRR.
using COLORREF = unsigned long;

class ColorChooser {
 public:
  virtual ~ColorChooser() = default;
  // Shows the full colour dialog starting on `initial`, with sixteen custom
  // colours; the chosen colour on OK, nullopt on Cancel.
  virtual std::optional<COLORREF> Choose(COLORREF initial, const std::array<COLORREF, 16>& customColors) = 0;
};

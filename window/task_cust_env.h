#pragma once
// The issue grids' custom environment: the row colours (the window colour
// and the alternate colour of every other row) and where grid settings live
// in the application profile. The exported functions dress any grid with it.

#include <memory>
#include <string>

#include "window/grid_colors.h"

class CKXTaskCustEnv {
 public:
  static constexpr const char* kProfileSection = "Settings\\Issue";
  static constexpr const char* kAltColorKey = "AltColor";
  static constexpr const char* kTablesKeyPrefix = "Settings\\Issue\\Tables";

  explicit CKXTaskCustEnv(grid_colors::ColorRef alternate = grid_colors::kWhite) : alternate_(alternate) {}

  // Row kind 0 is the normal colour, row kind 1 the alternate colour.
  grid_colors::ColorRef RowColor(int rowKind) const { return rowKind == 1 ? alternate_ : normal_; }
  grid_colors::ColorRef AlternateColor() const { return alternate_; }
  void SetAlternateColor(grid_colors::ColorRef color) { alternate_ = color; }

  // The alternate colour the profile holds ("Settings\Issue", "AltColor");
  // 0 or missing is white.
  static grid_colors::ColorRef ProfileAlternateColor();
  // Writes the alternate colour to the profile; false when it could not.
  static bool StoreAlternateColor(grid_colors::ColorRef color);

  // The process-wide table of the grids that use an environment: installing
  // replaces a grid's earlier one; a grid removes its own when it goes.
  static CKXTaskCustEnv* Install(const void* grid, std::unique_ptr<CKXTaskCustEnv> environment);
  static CKXTaskCustEnv* For(const void* grid);
  static void Remove(const void* grid);

  // A grid setting (key under kTablesKeyPrefix and the grid's name).
  static std::string ReadSetting(const std::string& grid, const std::string& key, const std::string& def);
  static bool WriteSetting(const std::string& grid, const std::string& key, const std::string& value);

 private:
  grid_colors::ColorRef normal_ = grid_colors::kWindow;
  grid_colors::ColorRef alternate_;
};

/*
 * Keeps the custom environment of each grid in a process-wide map that owns them and is keyed by
 * the grid's address, and reads and writes the alternate colour and per-grid settings in the
 * application profile.
 */
#include "window/task_cust_env.h"

#include <map>

#include "platform/profile.h"

namespace {

std::map<const void*, std::unique_ptr<CKXTaskCustEnv>>& Environments() {
  // A function-local static is created on first use.
  static std::map<const void*, std::unique_ptr<CKXTaskCustEnv>> environments;
  return environments;
}

std::string TablesSection(const std::string& grid) {
  // A grid named "Main" reads and writes under "Settings\Issue\Tables\Main".
  return std::string(CKXTaskCustEnv::kTablesKeyPrefix) + "\\" + grid;
}

}  // namespace

grid_colors::ColorRef CKXTaskCustEnv::ProfileAlternateColor() {
  const int value = platform::GetProfileInt(kProfileSection, kAltColorKey, 0);
  // The mask keeps only the low 24 bits of a stored value.
  return value == 0 ? grid_colors::kWhite : static_cast<grid_colors::ColorRef>(value) & 0xFFFFFF;
}

bool CKXTaskCustEnv::StoreAlternateColor(grid_colors::ColorRef color) {
  return platform::WriteProfileInt(kProfileSection, kAltColorKey, static_cast<int>(color & 0xFFFFFF));
}

std::string CKXTaskCustEnv::ReadSetting(const std::string& grid, const std::string& key, const std::string& def) {
  return platform::GetProfileString(TablesSection(grid), key, def);
}

bool CKXTaskCustEnv::WriteSetting(const std::string& grid, const std::string& key, const std::string& value) {
  return platform::WriteProfileString(TablesSection(grid), key, value);
}

CKXTaskCustEnv* CKXTaskCustEnv::Install(const void* grid, std::unique_ptr<CKXTaskCustEnv> environment) {
  // A null grid or environment leaves the table untouched.
  if (!grid || !environment) return nullptr;
  auto& slot = Environments()[grid];
  // Replacing destroys the grid's earlier environment, so pointers obtained for it before no
  // longer hold.
  slot = std::move(environment);
  return slot.get();
}

CKXTaskCustEnv* CKXTaskCustEnv::For(const void* grid) {
  auto it = Environments().find(grid);
  return it == Environments().end() ? nullptr : it->second.get();
}

// Destroys the grid's environment; a grid with none is left as it is.
void CKXTaskCustEnv::Remove(const void* grid) { Environments().erase(grid); }

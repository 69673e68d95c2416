#include "window/task_cust_env.h"

#include "platform/profile.h"

namespace {

std::string TablesSection(const std::string& grid) {
  return std::string(CKXTaskCustEnv::kTablesKeyPrefix) + "\\" + grid;
}

}  // namespace

grid_colors::ColorRef CKXTaskCustEnv::ProfileAlternateColor() {
  const int value = platform::GetProfileInt(kProfileSection, kAltColorKey, 0);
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

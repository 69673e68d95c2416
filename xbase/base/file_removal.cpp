#include "xbase/base/file_removal.h"

#include <filesystem>
#include <system_error>

#include "xbase/base/write_log.h"

namespace xbase {

bool RemoveFile(const std::string& path) {
  // As std::filesystem::remove: an empty folder in the file's place goes too.
  std::error_code ec;
  if (std::filesystem::remove(path, ec)) write_log::Record(write_log::Kind::Remove, path);
  return !ec;
}

}  // namespace xbase

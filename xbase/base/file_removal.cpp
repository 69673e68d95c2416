#include "xbase/base/file_removal.h"

#include <cerrno>
#include <unistd.h>

#include "xbase/base/write_log.h"

namespace xbase {

bool RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return errno == ENOENT;
  write_log::Record(write_log::Kind::Remove, path);
  return true;
}

}  // namespace xbase

#include "app/scripting/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace scripting {

std::string AppendLogLine(const std::string& path, const std::string& line) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
  const std::string text = line + "\n";
  ssize_t written;
  do {
    written = write(fd, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  const int error = errno;
  close(fd);
  if (written != static_cast<ssize_t>(text.size())) {
    return "cannot write " + path + ": " + (written < 0 ? std::strerror(error) : "short write");
  }
  return {};
}

}  // namespace scripting

#pragma once
// Removing a file the engine made (a leftover of pack or reindex), noted in
// the write log (write_log.h) so that the tests of a power cut see the name
// go away only once its folder is synced.

#include <string>

namespace xbase {

// Removes the file at `path` when there is one; false when it could not be
// removed (a missing file counts as removed). An empty folder in its place
// is removed as well.
bool RemoveFile(const std::string& path);

}  // namespace xbase

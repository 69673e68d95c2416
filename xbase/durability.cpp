#include "xbase/durability.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "xbase/error.h"
#include "xbase/fault_injection.h"
#include "xbase/file_io.h"
#include "xbase/table.h"
#include "xbase/write_log.h"

namespace xbase {

void SyncFiles(const std::vector<BlockFile*>& files) {
  std::vector<BlockFile*> todo;
  for (BlockFile* file : files) {
    if (file == nullptr || !file->Writable()) continue;
    file->BeginSync();
    todo.push_back(file);
  }
  if (todo.empty()) return;
  // Side by side: the device then takes them in one flush, about the time
  // of one file's.
  std::vector<std::exception_ptr> failures(todo.size());
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < todo.size(); ++i) {
    try {
      helpers.emplace_back([&, i] {
        try {
          todo[i]->FinishSync();
        } catch (...) {
          failures[i] = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: this one syncs it.
      try {
        todo[i]->FinishSync();
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  }
  try {
    todo[0]->FinishSync();
  } catch (...) {
    failures[0] = std::current_exception();
  }
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void SyncFolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  fault::Step();
  write_log::Record(write_log::Kind::SyncFolder, folder.string());
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Error(kErrWrite, "cannot sync the folder " + folder.string() + ": " + std::strerror(errno));
  const int result = ::fsync(fd);
  const int why = errno;
  ::close(fd);
  // Some file systems cannot sync a folder (EINVAL): their names are written
  // with the data.
  if (result != 0 && why != EINVAL) {
    throw Error(kErrWrite, "cannot sync the folder " + folder.string() + ": " + std::strerror(why));
  }
}

bool SyncTableFiles(const std::string& dbfPath) {
  try {
    const std::string dbf = FindFileIgnoringCase(dbfPath);
    if (dbf.empty()) return true;
    for (const char* extension : {"dbf", "fpt", "dbt", "cdx"}) {
      const std::string path = FindFileIgnoringCase(SiblingPath(dbf, extension));
      if (!path.empty()) BlockFile::Open(path, false)->Sync();
    }
    SyncFolderOf(dbf);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace xbase

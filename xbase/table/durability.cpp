#include "xbase/table/durability.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "xbase/base/error.h"
#include "xbase/base/fault_injection.h"
#include "xbase/base/file_io.h"
#include "xbase/base/write_log.h"
#include "xbase/table/table.h"

namespace xbase {

namespace {

// Runs `work`, keeping what it throws for later.
template <typename Work>
void Keep(std::exception_ptr& failure, Work work) {
  try {
    work();
  } catch (...) {
    failure = std::current_exception();
  }
}

std::filesystem::path FolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

void FsyncFolder(const std::filesystem::path& folder) {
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
  // Noted once the names are there.
  write_log::Record(write_log::Kind::SyncFolder, folder.string());
}

}  // namespace

void SyncFiles(const std::vector<BlockFile*>& files, const std::string& folderOf) {
  std::vector<std::function<void()>> jobs;
  for (BlockFile* file : files) {
    if (file == nullptr || !file->Writable()) continue;
    file->BeginSync();
    jobs.push_back([file] { file->FinishSync(); });
  }
  if (!folderOf.empty()) {
    fault::Step();
    jobs.push_back([folder = FolderOf(folderOf)] { FsyncFolder(folder); });
  }
  if (jobs.empty()) return;
  // Side by side: the device then takes them in one flush, about the time
  // of one file's.
  std::vector<std::exception_ptr> failures(jobs.size());
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < jobs.size(); ++i) {
    try {
      helpers.emplace_back([&, i] { Keep(failures[i], jobs[i]); });
    } catch (const std::system_error&) {
      Keep(failures[i], jobs[i]);  // no thread to be had: this one does it
    }
  }
  Keep(failures[0], jobs[0]);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void SyncFolderOf(const std::string& path) {
  fault::Step();
  FsyncFolder(FolderOf(path));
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

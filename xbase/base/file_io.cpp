#include "xbase/base/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "xbase/base/error.h"
#include "xbase/base/fault_injection.h"
#include "xbase/base/write_log.h"

namespace xbase {
namespace {
std::string Reason() { return std::strerror(errno); }
}  // namespace

BlockFile::BlockFile(int fd, std::string path, bool writable, std::uint64_t size)
    : fd_(fd), path_(std::move(path)), writable_(writable), diskSize_(size) {}

BlockFile::~BlockFile() {
  try {
    WriteHeld();
  } catch (const Error&) {
    // Nobody is left to tell; owners flush before closing.
  }
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<BlockFile> BlockFile::Open(const std::string& path, bool writable) {
  int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0 && writable && (errno == EACCES || errno == EROFS)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    writable = false;
  }
  if (fd < 0) throw Error(kErrOpen, "cannot open " + path + ": " + Reason());
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    std::string why = Reason();
    ::close(fd);
    throw Error(kErrOpen, "cannot open " + path + ": " + why);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw Error(kErrOpen, "cannot open " + path + ": it is a folder");
  }
  return std::unique_ptr<BlockFile>(new BlockFile(fd, path, writable, static_cast<std::uint64_t>(st.st_size)));
}

std::unique_ptr<BlockFile> BlockFile::Create(const std::string& path) {
  fault::Step();
  if (write_log::Active()) write_log::Record(write_log::Kind::Create, path);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw Error(kErrCreate, "cannot create " + path + ": " + Reason());
  return std::unique_ptr<BlockFile>(new BlockFile(fd, path, true, 0));
}

std::size_t BlockFile::ReadSome(std::uint64_t offset, void* buffer, std::size_t n) const {
  auto* out = static_cast<char*>(buffer);
  const std::uint64_t size = Size();
  if (offset >= size) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size - offset));
  if (!held_.empty()) {
    // Most reads in a batch fall inside one held run: no system call.
    auto it = held_.upper_bound(offset);
    if (it != held_.begin()) {
      auto run = std::prev(it);
      if (run->first + run->second.size() >= offset + n) {
        std::memcpy(out, run->second.data() + (offset - run->first), n);
        return n;
      }
    }
  }
  std::size_t done = 0;
  const std::size_t fromDisk = offset < diskSize_ ? static_cast<std::size_t>(std::min<std::uint64_t>(n, diskSize_ - offset)) : 0;
  while (done < fromDisk) {
    ssize_t r = ::pread(fd_, out + done, fromDisk - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw Error(kErrRead, "cannot read " + path_ + ": " + Reason());
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  if (held_.empty()) return done;
  // Past the end on disk the file holds only what is held back; a gap
  // between held runs reads as zeros, as a gap in a file does.
  std::memset(out + done, 0, n - done);
  auto it = held_.upper_bound(offset);
  if (it != held_.begin()) --it;
  for (; it != held_.end() && it->first < offset + n; ++it) {
    const std::uint64_t from = std::max(it->first, offset);
    const std::uint64_t to = std::min(it->first + it->second.size(), offset + n);
    if (from < to) std::memcpy(out + (from - offset), it->second.data() + (from - it->first), to - from);
  }
  return n;
}

void BlockFile::Read(std::uint64_t offset, void* buffer, std::size_t n) const {
  if (ReadSome(offset, buffer, n) != n) {
    throw Error(kErrRead, "unexpected end of " + path_ + " at byte " + std::to_string(offset));
  }
}

void BlockFile::Write(std::uint64_t offset, const void* buffer, std::size_t n) {
  if (!writable_) throw Error(kErrWrite, "cannot write " + path_ + ": opened read-only");
  if (n == 0) return;
  if (holding_) {
    Hold(offset, static_cast<const char*>(buffer), n);
  } else {
    WriteToFile(offset, static_cast<const char*>(buffer), n);
  }
}

void BlockFile::WriteToFile(std::uint64_t offset, const char* data, std::size_t n) {
  fault::Step();
  if (write_log::Active()) write_log::Record(write_log::Kind::Write, path_, offset, std::string(data, n));
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd_, data + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw Error(kErrWrite, "cannot write " + path_ + ": " + Reason());
    }
    done += static_cast<std::size_t>(r);
  }
  diskSize_ = std::max(diskSize_, offset + n);
}

void BlockFile::Hold(std::uint64_t offset, const char* data, std::size_t n) {
  const std::uint64_t end = offset + n;
  heldEnd_ = std::max(heldEnd_, end);
  // Runs are never joined (that would copy long runs over and over); bytes
  // that overlap a run go into it, and bytes in a gap extend the run that
  // ends where the gap starts, or start a new run.
  auto run = held_.upper_bound(offset);
  if (run != held_.begin()) {
    auto prev = std::prev(run);
    if (prev->first + prev->second.size() >= offset) run = prev;
  }
  std::uint64_t pos = offset;
  while (pos < end) {
    if (run != held_.end() && run->first <= pos) {
      std::vector<char>& bytes = run->second;
      const std::uint64_t runEnd = run->first + bytes.size();
      if (runEnd > pos) {
        const std::uint64_t stop = std::min(runEnd, end);
        std::memcpy(bytes.data() + (pos - run->first), data + (pos - offset), stop - pos);
        pos = stop;
        if (pos == end) break;
      }
      auto next = std::next(run);
      const std::uint64_t stop = next != held_.end() && next->first < end ? next->first : end;
      if (bytes.size() < kMaxRunBytes) {
        bytes.insert(bytes.end(), data + (pos - offset), data + (stop - offset));
      } else {
        // A long run is left as it is (no regrowing of large buffers); the
        // next run starts where it ends, and both go out in one write.
        held_.emplace_hint(next, pos, std::vector<char>(data + (pos - offset), data + (stop - offset)));
      }
      heldBytes_ += stop - pos;
      pos = stop;
      run = next;
    } else {
      const std::uint64_t stop = run != held_.end() && run->first < end ? run->first : end;
      run = held_.emplace_hint(run, pos, std::vector<char>(data + (pos - offset), data + (stop - offset)));
      heldBytes_ += stop - pos;
      pos = stop;
      ++run;
    }
  }
}

void BlockFile::WriteHeld() {
  // From the end of the file towards its start; runs that follow one another
  // go out in one call.
  while (!held_.empty()) {
    auto last = std::prev(held_.end());
    auto first = last;
    std::size_t count = 1;
    while (first != held_.begin() && count < kMaxRunsPerWrite) {
      auto before = std::prev(first);
      if (before->first + before->second.size() != first->first) break;
      first = before;
      ++count;
    }
    std::vector<iovec> parts;
    parts.reserve(count);
    std::size_t total = 0;
    for (auto it = first;; ++it) {
      parts.push_back({it->second.data(), it->second.size()});
      total += it->second.size();
      if (it == last) break;
    }
    WriteVectorToFile(first->first, parts, total);
    heldBytes_ -= total;
    held_.erase(first, held_.end());
  }
  heldEnd_ = 0;
}

void BlockFile::WriteVectorToFile(std::uint64_t offset, std::vector<iovec>& parts, std::size_t total) {
  fault::Step();
  if (write_log::Active()) {
    std::string bytes;
    bytes.reserve(total);
    for (const iovec& part : parts) bytes.append(static_cast<const char*>(part.iov_base), part.iov_len);
    write_log::Record(write_log::Kind::Write, path_, offset, std::move(bytes));
  }
  std::size_t done = 0;
  std::size_t index = 0;
  while (done < total) {
    ssize_t r = ::pwritev(fd_, parts.data() + index, static_cast<int>(parts.size() - index),
                          static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw Error(kErrWrite, "cannot write " + path_ + ": " + Reason());
    }
    done += static_cast<std::size_t>(r);
    // Skip what was written, part of a part included.
    auto left = static_cast<std::size_t>(r);
    while (index < parts.size() && left >= parts[index].iov_len) left -= parts[index++].iov_len;
    if (index < parts.size()) {
      parts[index].iov_base = static_cast<char*>(parts[index].iov_base) + left;
      parts[index].iov_len -= left;
    }
  }
  diskSize_ = std::max(diskSize_, offset + total);
}

void BlockFile::DropHeld() {
  held_.clear();
  heldBytes_ = 0;
  heldEnd_ = 0;
  holding_ = false;
}

std::vector<std::pair<std::uint64_t, std::string>> BlockFile::HeldRuns() const {
  std::vector<std::pair<std::uint64_t, std::string>> runs;
  for (const auto& [offset, bytes] : held_) {
    // Runs that follow one another are joined.
    if (!runs.empty() && runs.back().first + runs.back().second.size() == offset) {
      runs.back().second.append(bytes.data(), bytes.size());
    } else {
      runs.emplace_back(offset, std::string(bytes.data(), bytes.size()));
    }
  }
  return runs;
}

void BlockFile::FlushWritesIf(bool (*pick)(std::uint64_t offset, std::size_t n, std::uint64_t bound),
                              std::uint64_t bound) {
  // The runs not picked are set aside while the others go out.
  std::map<std::uint64_t, std::vector<char>> kept;
  std::size_t keptBytes = 0;
  std::uint64_t keptEnd = 0;
  for (auto it = held_.begin(); it != held_.end();) {
    auto next = std::next(it);
    if (!pick(it->first, it->second.size(), bound)) {
      auto node = held_.extract(it);
      keptBytes += node.mapped().size();
      keptEnd = std::max<std::uint64_t>(keptEnd, node.key() + node.mapped().size());
      kept.insert(std::move(node));
    }
    it = next;
  }
  heldBytes_ -= keptBytes;
  auto restore = [&] {
    held_.merge(kept);
    heldBytes_ += keptBytes;
  };
  try {
    WriteHeld();  // clears heldEnd_ once everything picked is written
  } catch (...) {
    restore();  // heldEnd_ still covers every run
    throw;
  }
  restore();
  heldEnd_ = keptEnd;
}

void BlockFile::FlushWritesFrom(std::uint64_t from) {
  FlushWritesIf([](std::uint64_t offset, std::size_t, std::uint64_t bound) { return offset >= bound; }, from);
}

void BlockFile::FlushGrowth() {
  FlushWritesIf([](std::uint64_t offset, std::size_t n, std::uint64_t bound) { return offset + n > bound; }, diskSize_);
}

void BlockFile::FlushWrites() {
  WriteHeld();
  holding_ = false;
}

void BlockFile::Truncate(std::uint64_t size) {
  WriteHeld();
  fault::Step();
  if (write_log::Active()) write_log::Record(write_log::Kind::Truncate, path_, size);
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    throw Error(kErrWrite, "cannot truncate " + path_ + ": " + Reason());
  }
  diskSize_ = size;
}

void BlockFile::Sync() {
  WriteHeld();
  BeginSync();
  FinishSync();
}

void BlockFile::BeginSync() { fault::Step(); }

void BlockFile::FinishSync() {
  for (;;) {
    if (fault::SyncRefused(path_)) {
      errno = EIO;  // as a failing device answers
    } else if (::fdatasync(fd_) == 0) {
      break;
    }
    if (errno == EINTR) continue;
    // A file system that cannot sync (EINVAL) writes through anyway.
    if (errno == EINVAL) break;
    throw Error(kErrWrite, "cannot put " + path_ + " on the disk: " + Reason());
  }
  // Noted once the data is there: a crash before this point may have lost it.
  if (write_log::Active()) write_log::Record(write_log::Kind::Sync, path_);
}

void BlockFile::WriteThrough(std::uint64_t offset, const void* buffer, std::size_t n) {
  if (!writable_) throw Error(kErrWrite, "cannot write " + path_ + ": opened read-only");
  if (n == 0) return;
  const char* data = static_cast<const char*>(buffer);
  WriteToFile(offset, data, n);
  // A held run over these bytes would write the old bytes back later.
  auto it = held_.upper_bound(offset);
  if (it != held_.begin()) --it;
  for (; it != held_.end() && it->first < offset + n; ++it) {
    const std::uint64_t from = std::max(it->first, offset);
    const std::uint64_t to = std::min(it->first + it->second.size(), offset + n);
    if (from < to) std::memcpy(it->second.data() + (from - it->first), data + (from - offset), to - from);
  }
}

void BlockFile::RefreshSize() {
  if (!held_.empty()) return;  // this process's view is the newer one
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw Error(kErrRead, "cannot read " + path_ + ": " + Reason());
  diskSize_ = static_cast<std::uint64_t>(st.st_size);
}

void BlockFile::RenameTo(const std::string& path) {
  WriteHeld();
  fault::Step();
  if (write_log::Active()) write_log::Record(write_log::Kind::Rename, path_, 0, "", path);
  if (::rename(path_.c_str(), path.c_str()) != 0) {
    throw Error(kErrWrite, "cannot move " + path_ + " to " + path + ": " + Reason());
  }
  path_ = path;
}

bool BlockFile::IsFileAt(const std::string& path) const {
  struct stat mine {}, named {};
  if (::fstat(fd_, &mine) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

namespace {

// One open-file-description lock request; false when another process holds
// a conflicting lock.
bool SetLock(int fd, short type, std::uint64_t offset, std::uint64_t length, const std::string& path) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required for open-file-description locks
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    throw Error(kErrLock, "cannot lock " + path + ": " + Reason());
  }
}

short LockType(LockMode mode) { return mode == LockMode::Shared ? F_RDLCK : F_WRLCK; }

}  // namespace

bool BlockFile::TryLock(std::uint64_t offset, std::uint64_t length, LockMode mode) {
  return SetLock(fd_, LockType(mode), offset, length, path_);
}

void BlockFile::Lock(std::uint64_t offset, std::uint64_t length, LockMode mode, std::chrono::milliseconds timeout) {
  if (TryLock(offset, length, mode)) return;
  // Another process holds it: try again with growing pauses until the
  // timeout. (The waiting form of the call cannot time out, and a lock
  // held by a process that hangs must not hang this one.)
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      throw Error(kErrLock, "cannot lock " + path_ + ": another program has held it for " +
                                std::to_string(timeout.count()) + " ms (the table is in use; try again)");
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    if (TryLock(offset, length, mode)) return;
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
}

void BlockFile::Unlock(std::uint64_t offset, std::uint64_t length) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  ::fcntl(fd_, F_OFD_SETLK, &fl);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace xbase

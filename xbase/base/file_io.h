#pragma once
// All file access of the engine goes through this one class, and so do the
// locks that keep several processes sharing a client file apart.
//
// Writes normally reach the file before Write returns. Between HoldWrites and
// FlushWrites they are kept in memory instead (a write batch): reads, Size
// and later writes see them as if they were in the file, and FlushWrites
// writes them out, joining neighbouring writes into one. A batch of appends
// then costs a few large writes instead of several small ones per record.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct iovec;

namespace xbase {

enum class LockMode { Shared, Exclusive };

class BlockFile {
 public:
  // Opens an existing file; throws Error(kErrOpen) naming the path and the
  // system's reason.
  static std::unique_ptr<BlockFile> Open(const std::string& path, bool writable = true);
  // Creates a file, replacing one that exists; throws Error(kErrCreate).
  static std::unique_ptr<BlockFile> Create(const std::string& path);

  // Writes what is still held back; an error is lost here, so owners flush
  // before they let go of a file they wrote in a batch.
  ~BlockFile();
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  // Reads exactly n bytes; throws Error(kErrRead) when the file is shorter.
  void Read(std::uint64_t offset, void* buffer, std::size_t n) const;
  // Reads up to n bytes; returns how many were there.
  std::size_t ReadSome(std::uint64_t offset, void* buffer, std::size_t n) const;
  // Writes n bytes; throws Error(kErrWrite).
  void Write(std::uint64_t offset, const void* buffer, std::size_t n);
  // The size of the file, counting held writes. Kept in memory: every change
  // of this process goes through this object. A change by another process
  // must be picked up by whoever learns of it (the lock, when it is taken).
  std::uint64_t Size() const { return std::max(diskSize_, heldEnd_); }
  // Writes what is held back, then cuts or extends the file.
  void Truncate(std::uint64_t size);
  // Writes what is held back and puts the file's data on the device
  // (fdatasync). Throws Error(kErrWrite).
  void Sync();
  // Sync in two halves, so that several files can be synced side by side
  // (SyncFiles, durability.h), of what was written so far: what is held back
  // stays held. The first must run on the thread that owns the file; the
  // second only waits for the device and may run on another.
  void BeginSync();
  void FinishSync();
  bool Writable() const { return writable_; }
  const std::string& Path() const { return path_; }

  // Writes n bytes to the file at once, also while writes are held back (a
  // held run that covers them is changed too). For marks that must reach the
  // file before, or after, everything a batch holds.
  void WriteThrough(std::uint64_t offset, const void* buffer, std::size_t n);
  // Reads the size of the file again: another process may have changed it.
  // Nothing may be held back.
  void RefreshSize();
  // Moves the file to `path` (replacing what is there) and goes on with it
  // under that name; its locks stay. Throws Error(kErrWrite).
  void RenameTo(const std::string& path);
  // Whether `path` still names the file this object has open (another
  // process may have replaced it, as pack does).
  bool IsFileAt(const std::string& path) const;

  // --- Locks between processes ---
  // Byte-range locks that belong to this open file (Linux open-file-
  // description locks): closing another descriptor of the file, in this
  // process or any other, does not drop them, and they conflict with the
  // record locks of other processes as those expect. Two BlockFile objects
  // on one file, even in one process, keep each other out.
  //
  // Takes a lock on `length` bytes at `offset` (which may lie past the end
  // of the file), waiting up to `timeout` for other processes to let go.
  // Throws Error(kErrLock) naming the file when it cannot be had in time.
  // Taking a lock over bytes this object already locks changes their mode.
  void Lock(std::uint64_t offset, std::uint64_t length, LockMode mode, std::chrono::milliseconds timeout);
  // Whether the lock can be had at once; takes it when it can.
  bool TryLock(std::uint64_t offset, std::uint64_t length, LockMode mode);
  // Lets go of the bytes; bytes not locked are left alone.
  void Unlock(std::uint64_t offset, std::uint64_t length);

  // Starts holding writes back (see above).
  void HoldWrites() { holding_ = true; }
  // Writes every held-back change, from the end of the file towards its
  // start (records and pages before the headers that count or point at
  // them), and stops holding. Throws Error(kErrWrite); what could not be
  // written stays held, so a later flush can try again.
  void FlushWrites();
  // Writes the held-back changes at or past `from` (whole runs that start
  // there), keeping those before it held: the records of a table before the
  // header that counts them. Throws Error(kErrWrite).
  void FlushWritesFrom(std::uint64_t from);
  // Writes the held-back runs that reach past the file's end on disk (what
  // makes it grow, and may fail on a full disk), keeping the others held.
  void FlushGrowth();
  bool Holding() const { return holding_; }
  // Forgets what is held back without writing it: for an owner that could
  // not write an earlier file of the same change, and must not let the
  // later ones go out alone (the destructor would write them).
  void DropHeld();
  // Bytes held back in memory.
  std::size_t HeldBytes() const { return heldBytes_; }
  // A copy of what is held back, as (offset, bytes) runs by offset, for a
  // journal of what a flush is about to write.
  std::vector<std::pair<std::uint64_t, std::string>> HeldRuns() const;

 private:
  BlockFile(int fd, std::string path, bool writable, std::uint64_t size);
  void WriteToFile(std::uint64_t offset, const char* data, std::size_t n);
  void Hold(std::uint64_t offset, const char* data, std::size_t n);
  void WriteHeld();
  // Writes the held runs `pick` chooses (given each run's offset and length
  // and `bound`), keeping the others held.
  void FlushWritesIf(bool (*pick)(std::uint64_t offset, std::size_t n, std::uint64_t bound), std::uint64_t bound);
  void WriteVectorToFile(std::uint64_t offset, std::vector<iovec>& parts, std::size_t total);
  static constexpr std::size_t kMaxRunsPerWrite = 1024;  // the system's limit of parts per call
  static constexpr std::size_t kMaxRunBytes = 64 * 1024;  // a run grows no further

  int fd_;
  std::string path_;
  bool writable_;
  std::uint64_t diskSize_;
  // Held-back writes: non-overlapping runs of bytes by offset.
  bool holding_ = false;
  std::map<std::uint64_t, std::vector<char>> held_;
  std::uint64_t heldEnd_ = 0;
  std::size_t heldBytes_ = 0;
};

// True when a file exists at `path`.
bool FileExists(const std::string& path);

}  // namespace xbase

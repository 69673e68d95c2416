#pragma once
// A hook in the file layer for tests of what a power cut leaves behind.
// While a Recording is installed, every step that changes a file (a file
// created, a write with its bytes, a truncation, a move) and every sync of a
// file or folder is appended to it, in the order the process made them, so
// that a test can rebuild the files as the device might hold them at any
// point. None installed (the default), the hook only reads one pointer.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace xbase::write_log {

enum class Kind {
  Create,      // path: created empty, or cut to nothing when it exists
  Write,       // path, offset, bytes
  Truncate,    // path, size
  Rename,      // path moved to target (replacing what was there)
  Sync,        // path: its data is on the device
  SyncFolder,  // path: the folder's names are on the device
  Note,        // path: a text of the test's own (an operation committed)
  Remove,      // path: its name removed
};

struct Event {
  Kind kind;
  std::string path;
  std::uint64_t offset = 0;  // Write: where; Truncate: the new size
  std::string bytes;         // Write
  std::string target;        // Rename
};

// Installs itself for its lifetime (one at a time, for the whole process:
// the syncs of a commit run on several threads).
class Recording {
 public:
  Recording();
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  void Add(Event event);
  // The events so far, in order.
  std::vector<Event> Events() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

// Whether a recording is installed (cheap).
bool Active();
// Appends to the installed recording; does nothing without one.
void Record(Kind kind, std::string path, std::uint64_t offset = 0, std::string bytes = {}, std::string target = {});
// A test's own mark in the recording (Kind::Note).
void Note(const std::string& text);

}  // namespace xbase::write_log

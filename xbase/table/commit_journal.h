#pragma once
// The redo journal of durable commits (docs/xbase.md, "Durable commits").
//
// A commit appends one record to <table>.dbj with the bytes it is about to
// write over the memo file, the table and the index, and syncs the journal:
// once that sync returns the change is durable. The files themselves are
// written right after (so every reader, other xBase programs included, sees
// the change at once), but not synced; a checkpoint syncs them later, under
// the commit lock, and starts a new generation of the journal, after which
// the earlier records no longer count.
//
// The journal's header carries the identity of the system start it was
// begun in. Records of the current start need no replay: what a commit
// wrote is in the system's cache even when its process was killed. Records
// of an earlier start may not be on the device in the files (a power cut or
// a system crash); the next writer writes them again, in order, before
// anything else.
//
// Layout: a 32-byte header ("PJ2", the generation, the start's identity,
// the length of a link), the link when there is one, then records: "PR" and
// a flags byte, the generation, the record's own offset, its length, the
// runs (file, offset, length, bytes), and an FNV-1a hash of everything
// before it. A record of another generation, at another offset or with a
// wrong hash ends the journal: records are only appended, and a new
// generation is begun over old ones.
//
// Commit groups. One record can hold the writes of several tables of one
// folder that commit together (Table::CommitTogether): the journal's own
// table is table 0, and the record names each other table (a run of kind
// Name) before its runs. The journal of such an other table links to the
// journal that holds its group commits (the link: the leading table's file
// name, and how far that journal's records are already in this table's
// files, "superseded"). Replay writes the linked journal first, then the
// table's own records, which are all later.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xbase {

class BlockFile;

struct JournalRun {
  enum File : std::uint8_t { Table = 0, Memo = 1, Index = 2, Name = 3 };
  File file = Table;
  std::uint64_t offset = 0;
  std::string bytes;
  // 0: the journal's own table; k: the k-th other table the record names
  // (a Name run, whose bytes are that table's file name).
  std::uint8_t table = 0;
};

// t.dbf -> t.dbj (T.DBF -> T.DBJ).
std::string JournalPath(const std::string& tablePath);

// Where the header keeps the system start's identity (16 bytes): a copy of
// the files made after a power cut can have it cleared to stand for a start
// that is over.
constexpr std::uint64_t kJournalStartOffset = 12;
constexpr std::size_t kJournalStartBytes = 16;

class CommitJournal {
 public:
  explicit CommitJournal(std::string tablePath);
  ~CommitJournal();
  CommitJournal(const CommitJournal&) = delete;
  CommitJournal& operator=(const CommitJournal&) = delete;

  const std::string& Path() const { return path_; }
  // Where the records of a generation stand: records at or past `end` of
  // `generation`, and those of later generations, come after.
  struct Position {
    std::uint64_t generation = 0;
    std::uint64_t end = 0;
    bool Before(std::uint64_t otherGeneration, std::uint64_t offset) const {
      return otherGeneration < generation || (otherGeneration == generation && offset < end);
    }
  };

  // Appends a record of `runs` and puts it on the device (with the folder's
  // entry when the journal is new). Under the commit lock only. Throws
  // Error(kErrWrite); nothing counts of a record that could not be synced.
  void Append(const std::vector<JournalRun>& runs);
  // Takes back the record Append wrote last: its commit could not write the
  // files. Throws Error(kErrWrite).
  void TakeBack();
  // Bytes of records since the generation began, as far as this process
  // knows (it counts its own appends and what it found).
  std::uint64_t Pending() const { return end_ > Base() ? end_ - Base() : 0; }
  // Whether the journal holds records of an earlier system start.
  bool FromEarlierStart();
  // Whether it holds records of the current generation (any start).
  bool HasRecords();
  // Whether a record of the generation names other tables (commit groups).
  bool NamesOthers() const { return namesOthers_; }
  // The records of the current generation, in order (with each one's
  // offset in `offsets`).
  std::vector<std::vector<JournalRun>> Records(std::vector<std::uint64_t>* offsets = nullptr);
  std::uint64_t Generation() const { return generation_; }
  // The current generation and the end of its valid records, as read now.
  Position End();

  // The file name of the table whose journal holds this table's group
  // commits ("" when none), and how far that journal's records are in this
  // table's files already (records before it no longer count for it).
  std::string Link();
  Position Superseded();
  // The linked table's path (beside this one), or "".
  std::string LinkedTablePath();
  // Links this journal to the journal of `leadTablePath`'s table, beginning
  // a new generation (only when it holds no records) and putting it on the
  // device. Throws Error(kErrWrite).
  void SetLink(const std::string& leadTablePath);
  // Begins a new generation (the records so far no longer count) and puts
  // the header on the device. Nothing when there are no records. The files
  // the records were written to must be on the device first. A linked
  // journal also notes how far the linked journal's records are superseded
  // (the table's files being on the device).
  void Reset();

 private:
  static constexpr std::uint64_t kHeaderSize = 32;
  struct Header {
    std::uint64_t generation = 0;
    std::string start;
    std::string link;
    Position superseded;
  };
  bool OpenIfThere();
  bool ReadHeader(Header& header);
  // Moves end_ past the valid records of the generation from `from` on.
  void FindEnd(std::uint64_t from);
  std::string StartIdentity();
  // Writes the header of generation_ (with the link) at the start.
  void WriteHeader();
  // Where records begin: after the header and the link.
  std::uint64_t Base() const { return link_.empty() ? kHeaderSize : kHeaderSize + 16 + link_.size(); }

  std::string path_;
  std::unique_ptr<BlockFile> file_;
  std::uint64_t generation_ = 0;
  std::uint64_t end_ = 0;         // where the next record goes
  std::uint64_t lastRecord_ = 0;  // where Append wrote its last record
  std::string start_;             // this system start's identity
  std::string link_;              // as the header last read or written says
  Position superseded_;
  bool namesOthers_ = false;
};

}  // namespace xbase

#pragma once
// The CodeBase-style calls through which the module and the stand-in host
// reach the engine. An environment (CODE4) holds the open tables; a table
// handle (DATA4) has its own record buffer, position and selected tag, and
// several handles on one file share the open file. Calls report failure by a
// negative result (or null) and by the environment's error code and text;
// they never throw.
//
// Text passed in and out is UTF-8; the engine converts to and from the
// table's code page and refuses characters the code page cannot hold.
//
// Writes: a field assignment on an appended record is written to the table
// file, its memo file and every tag before the call returns (unless a write
// batch holds it; see d4batch_begin). On a record
// started with d4append_start, assignments stay in the record buffer until
// d4append.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/expr/expression.h"
#include "xbase/index/cdx_file.h"
#include "xbase/table/durability.h"
#include "xbase/table/table_def.h"

// Results of positioning calls.
enum : int {
  r4success = 0,  // done; for a seek: found
  r4found = 1,    // (d4seek on a unique match in a non-unique context)
  r4after = 2,    // seek: not found, positioned on the next entry
  r4eof = 3,      // past the end
  r4bof = 4,      // before the start
};

struct DATA4;
struct FIELD4;
struct TAG4;
struct EXPR4;
namespace xbase { class Environment; }

// The environment: open tables, last error, expression functions.
struct CODE4 {
  CODE4();
  ~CODE4();  // closes every table still open
  CODE4(const CODE4&) = delete;
  CODE4& operator=(const CODE4&) = delete;

  int errorCode = 0;        // 0, or the negative code of the last error
  std::string errorText;    // text of the last error (kept until cleared)
  int errOff = 1;           // 0: errors are also written to standard error
  // How long a call waits for a lock that another process holds before it
  // fails with kErrLock (milliseconds).
  int lockTimeout = 5000;
  // Whether a commit waits for its writes to reach the disk (Full) or leaves
  // them to the system (Off, for bulk work); xbase/table/durability.h.
  xbase::Durability durability = xbase::Durability::Full;
  xbase::FunctionRegistry functions;  // host functions available to expressions

  std::unique_ptr<xbase::Environment> impl;  // engine internals
};

// Sets the error code (0 clears it and the text) and returns the old one.
int error4set(CODE4* c4, int code);
// Clears the last error text.
void error4clear_text(CODE4* c4);

// Field and tag definitions for creating a table: xbase::FieldDef and
// xbase::TagDef (xbase/table/table_def.h).

// --- Tables ----------------------------------------------------------------
// Opens a table file (".dbf" is added when the name has no extension) with its
// memo file and, when a .cdx of the same name exists, its index, whose default
// tag is then selected. Null on failure.
DATA4* d4open(CODE4* c4, const char* path);
// Creates a table (code page 1252), its memo file when it has memo fields and
// its index when tags are given, and opens it. Refuses to replace a file.
DATA4* d4create(CODE4* c4, const char* path, const std::vector<xbase::FieldDef>& fields,
                const std::vector<xbase::TagDef>& tags = {});
int d4close(DATA4* d4);
// The open table with this alias (without regard to case); null when none.
DATA4* d4data(CODE4* c4, const char* alias);
const char* d4alias(DATA4* d4);
void d4alias_set(DATA4* d4, const char* alias);
const char* d4file_name(DATA4* d4);  // full path of the .dbf
CODE4* d4code(DATA4* d4);
int d4code_page(DATA4* d4);         // 1252, 437, 850 ... (from header byte 29)

// --- Fields ----------------------------------------------------------------
int d4num_fields(DATA4* d4);
FIELD4* d4field(DATA4* d4, const char* name);  // null (no error) when the table lacks it
FIELD4* d4field_j(DATA4* d4, int j);           // 1-based
const char* f4name(FIELD4* f4);
char f4type(FIELD4* f4);
int f4len(FIELD4* f4);
int f4decimals(FIELD4* f4);
// The field's text as stored (blank-padded), in UTF-8; a memo gives its text.
std::string f4str(FIELD4* f4);
// The same without trailing blanks.
std::string f4trmstr(FIELD4* f4);
double f4double(FIELD4* f4);
long f4long(FIELD4* f4);
int f4true(FIELD4* f4);  // logical true ("T", "t", "Y", "y")
int f4null(FIELD4* f4);  // marked NULL in the record's _NullFlags (Visual FoxPro)
// Assigns a text: character fields are blank-padded (and cut to the width),
// numeric fields right-aligned, memo fields take the whole text.
int f4assign(FIELD4* f4, std::string_view text);
int f4assign_double(FIELD4* f4, double value);
int f4assign_long(FIELD4* f4, long value);
int f4assign_null(FIELD4* f4);  // marks a nullable field NULL (kErrType when it cannot be)
std::string f4memo_str(FIELD4* f4);
int f4memo_assign(FIELD4* f4, std::string_view text);
long f4memo_len(FIELD4* f4);

// --- Tags ------------------------------------------------------------------
TAG4* d4tag(DATA4* d4, const char* name);  // by name, without regard to case; null when none
TAG4* d4tag_next(DATA4* d4, TAG4* tag);    // null gives the first tag
TAG4* d4tag_default(DATA4* d4);
TAG4* d4tag_selected(DATA4* d4);           // null: record-number order
void d4tag_select(DATA4* d4, TAG4* tag);
const char* t4alias(TAG4* tag);            // the tag's name
const char* t4expr(TAG4* tag);
const char* t4filter(TAG4* tag);
int t4unique(TAG4* tag);
int t4descending(TAG4* tag);

// --- Position ----------------------------------------------------------------
// Moves in the selected tag's order (record order without a tag). Deleted
// records are visited; the filter iterator below can skip them.
int d4top(DATA4* d4);
int d4bottom(DATA4* d4);
int d4skip(DATA4* d4, long n);
int d4go(DATA4* d4, long recno);
// Seeks a key in the selected tag: r4success when found, r4after when
// positioned on the next key, r4eof when past the end.
int d4seek(DATA4* d4, const char* key);
int d4seek_double(DATA4* d4, double key);
int d4eof(DATA4* d4);
int d4bof(DATA4* d4);
long d4recno(DATA4* d4);     // 0 while a record is being appended
long d4reccount(DATA4* d4);
int d4go_eof(DATA4* d4);

// --- Changes -----------------------------------------------------------------
int d4deleted(DATA4* d4);
void d4delete(DATA4* d4);
void d4recall(DATA4* d4);
int d4append_start(DATA4* d4, int useMemoEntries = 0);
int d4append(DATA4* d4);
void d4blank(DATA4* d4);
int d4flush(DATA4* d4);
int d4pack(DATA4* d4);          // drops deleted records, rewrites memo and index
int d4memo_compress(DATA4* d4); // rewrites the memo file without unused blocks
int d4reindex(DATA4* d4);
int d4zap(DATA4* d4);           // removes every record

// Locks between processes. Every call takes the locks it needs for as long
// as it needs them (docs/xbase.md); these hold locks across calls, so that
// other processes cannot change a record (d4lock), append (d4lock_append),
// or change anything (d4lock_file; d4lock_all takes both of the latter)
// until d4unlock. Locks belong to the table, shared by every handle on it in
// this process. A lock another process keeps past the environment's
// lockTimeout fails with kErrLock. 0 on success.
int d4lock(DATA4* d4, long recno);
int d4lock_append(DATA4* d4);
int d4lock_file(DATA4* d4);
int d4lock_all(DATA4* d4);
int d4unlock(DATA4* d4);

// Write batches: from d4batch_begin to d4batch_end, changes made through any
// handle on the table are held in memory and written together when the batch
// ends, which makes long runs of appends or changes several times faster.
// Handles of this process see the changes at once. Batches nest. d4batch_end
// returns -1 with the error set when the writes fail. d4flush inside a batch
// writes what is held so far.
int d4batch_begin(DATA4* d4);
int d4batch_end(DATA4* d4);

namespace xbase {
class Table;
// A write batch over a handle's table for the length of a scope (the handle
// may be closed before the scope ends; its environment must outlive the
// batch, which reports to it). Finish ends it and reports a failed
// write (-1 and the environment's error); a batch left without Finish ends
// in the destructor, which leaves the environment's error as it was.
class WriteBatch {
 public:
  explicit WriteBatch(DATA4* d4);
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;
  int Finish();

 private:
  CODE4* code_ = nullptr;
  std::shared_ptr<Table> table_;  // null when the batch could not begin or has ended
};

// A read of many calls as one (a walk that reads each record it passes):
// from its start to its end, calls through any handle on the table read what
// other processes had committed when it began, and take no locks of their
// own (one lock for the whole read instead of one per call). Other
// processes' changes wait for it to end, so it is for reads that end soon,
// and it must not hold changes of this process (a change waiting for
// another process that waits for this read fails after the lock timeout).
// When the lock cannot be had, the environment's error is set and the calls
// lock one by one as usual.
class ReadBatch {
 public:
  explicit ReadBatch(DATA4* d4);
  ~ReadBatch();
  ReadBatch(const ReadBatch&) = delete;
  ReadBatch& operator=(const ReadBatch&) = delete;

  // For a long read, between its records: once the batch has held its lock
  // for kChunk, lets other processes' changes in (waiting for one under way,
  // see Table::LetWritersIn) and takes the lock again. What they changed is
  // seen from then on: the handles re-read their record and find their place
  // in their tag again. 1 when the table changed meanwhile, 0 when not (or
  // the chunk is not over), -1 with the environment's error set when the
  // lock could not be had again (the calls then lock one by one).
  int Breathe();
  static constexpr std::chrono::milliseconds kChunk{50};

 private:
  CODE4* code_ = nullptr;
  std::shared_ptr<Table> table_;
  std::shared_ptr<void> scope_;  // the table's read scope, let go before the table
  std::chrono::steady_clock::time_point chunkStart_;
  unsigned calls_ = 0;
};

// What proves a value derived from a table's records still true: taken in a
// ReadBatch (or any read of the table), an unchanged `rewrites` means that
// the records counted then are as they were, and any past `records` were
// appended since by this process (Table::Rewrites).
struct TableMark {
  std::uint64_t rewrites = 0;
  std::uint32_t records = 0;
  bool operator==(const TableMark&) const = default;
};
TableMark MarkOf(DATA4* d4);
// A value derived from the table's records, kept with the open table by name
// for as long as a handle of this process has it open (empty at first).
std::shared_ptr<void>& DerivedValue(DATA4* d4, const std::string& name);
}  // namespace xbase

// --- State -----------------------------------------------------------------
// A table handle's position, selected tag and (for a record being appended)
// record buffer.
struct DATA4STATE;
std::shared_ptr<DATA4STATE> d4save_state(DATA4* d4);
int d4restore_state(DATA4* d4, const std::shared_ptr<DATA4STATE>& state);

// --- Expressions -----------------------------------------------------------
// Parses an expression over the table's fields (and the environment's host
// functions); null on failure with the error code and a text saying what is
// wrong and where.
EXPR4* expr4parse(DATA4* d4, const char* text);
void expr4free(EXPR4* e4);
char expr4type(EXPR4* e4);         // 'C', 'N', 'D', 'L'
int expr4len(EXPR4* e4);
// Evaluations on the table's current record.
std::string expr4str(EXPR4* e4);   // UTF-8; a date as CCYYMMDD; a number without padding
double expr4double(EXPR4* e4);
int expr4true(EXPR4* e4);
// The value; character values converted to UTF-8.
xbase::Value expr4value(EXPR4* e4);

// CRC-32 (zlib's polynomial) of `len` bytes, continuing from `seed`.
unsigned long CRC32(unsigned long seed, const void* data, std::size_t len);

// --- Filtered iteration ------------------------------------------------------
// Walks and seeks in the selected tag's order (record order without a tag)
// over the records for which `expression` is true.
enum : int {
  x4includeDeleted = 0,   // (absence of x4skipDeleted)
  x4skipDeleted = 128,    // deleted records are not visited
};
struct X4FILTER {
  X4FILTER();
  ~X4FILTER();
  X4FILTER(const X4FILTER&) = delete;
  X4FILTER& operator=(const X4FILTER&) = delete;
  struct Impl;
  std::unique_ptr<Impl> impl;
};
// Prepares the iterator. `names` resolves names in the expression that are
// not fields (may be null). An empty expression selects every record. Returns
// 0, or a negative code with the environment's error set.
int x4init_info(X4FILTER* x4, DATA4* d4, const char* expression, int flags,
                xbase::NameResolver* names = nullptr);
int x4top(X4FILTER* x4);
int x4bottom(X4FILTER* x4);
int x4skip(X4FILTER* x4, long n);
// Seeks the key in the selected tag among matching records: r4success when
// found, r4after / r4eof otherwise.
int x4seek(X4FILTER* x4, const char* key);
// True when the table's current record matches.
int x4matches(X4FILTER* x4);
void x4release(X4FILTER* x4);

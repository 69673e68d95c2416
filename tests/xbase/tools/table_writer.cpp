// A writer process for the tests of several processes on one table: it
// appends, changes and deletes records (with memos) of the table made by
// CreateSharedTable in multi_process_test.cpp, and logs every operation that
// reported success, one line each, after it returned:
//
//   A <id> <name> <note length>     appended
//   C <id> <name> <note length>     changed
//   D <id>                          deleted
//
// Usage: table_writer TABLE WRITER OPERATIONS SEED LOG [NAME_FIELD NOTE_FIELD]
//        table_writer --create TABLE   (the table: ID, NAME, NOTE memo; three tags)
//        table_writer --create-issues TABLE
//          (a client file's issue table as other xBase programs open it:
//          KXGUID, ID, SUBJECT, STATUS, CLEARED, PERCENT, AMOUNT, DUEON, DESC
//          memo; tags T1, T14, TD, TS with a FOR condition, TU unique; writers
//          on it name NAME_FIELD SUBJECT and NOTE_FIELD DESC, and give their
//          records a KXGUID of "PP" and the id)
//        table_writer --lock TABLE record1|record2|append|file|all
//          takes the lock, writes "y" (or "n") and holds it until its input ends
// Exits 0 when every call succeeded, 1 after the first failure (its text on
// standard error), 2 for bad arguments.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "xbase/codebase/codebase.h"

namespace {

struct Own {
  std::string id;
  long recno;
  bool deleted;
};

class Log {
 public:
  explicit Log(const char* path) : fd_(::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {}
  ~Log() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  // One write per line: a process killed at any moment leaves whole lines.
  void Line(const std::string& text) {
    std::string line = text + "\n";
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::exit(1);
  }

 private:
  int fd_;
};

[[noreturn]] void Fail(CODE4& code, const std::string& what) {
  std::fprintf(stderr, "table_writer: %s failed: %d %s\n", what.c_str(), code.errorCode, code.errorText.c_str());
  std::exit(1);
}

std::string Note(std::mt19937& rng) {
  // From nothing to a few blocks, so that memos are reused and moved.
  std::uniform_int_distribution<int> length(0, 300);
  std::string text(static_cast<std::size_t>(length(rng)), 'x');
  for (char& c : text) c = static_cast<char>('a' + rng() % 26);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--create") {
    CODE4 code;
    DATA4* d4 = d4create(&code, argv[2], {{"ID", 'C', 16, 0}, {"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}},
                         {{"ID", "ID", "", false, false},
                          {"NAME", "UPPER(NAME)+ID", "", false, false},
                          {"LIVE", "ID", "!DELETED()", false, false}});
    if (!d4) Fail(code, "create");
    return d4close(d4) < 0 ? 1 : 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--create-issues") {
    CODE4 code;
    DATA4* d4 = d4create(&code, argv[2],
                         {{"KXGUID", 'C', 22, 0}, {"ID", 'C', 10, 0}, {"SUBJECT", 'C', 40, 0}, {"STATUS", 'C', 1, 0},
                          {"CLEARED", 'L', 1, 0}, {"PERCENT", 'N', 3, 0}, {"AMOUNT", 'N', 12, 2},
                          {"DUEON", 'D', 8, 0}, {"DESC", 'M', 10, 0}},
                         {{"T1", "KXGUID", "", false, false},
                          {"T14", "UPPER(ID)", "", false, false},
                          {"TD", "DUEON", "", false, true},
                          {"TS", "STATUS", "!CLEARED", false, false},
                          {"TU", "ID", "", true, false}});
    if (!d4) Fail(code, "create");
    return d4close(d4) < 0 ? 1 : 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--lock") {
    CODE4 code;
    DATA4* d4 = d4open(&code, argv[2]);
    const std::string what = argv[3];
    int r = -1;
    if (d4) {
      if (what == "record1") r = d4lock(d4, 1);
      if (what == "record2") r = d4lock(d4, 2);
      if (what == "append") r = d4lock_append(d4);
      if (what == "file") r = d4lock_file(d4);
      if (what == "all") r = d4lock_all(d4);
    }
    const char answer = r == 0 ? 'y' : 'n';
    if (::write(1, &answer, 1) != 1) return 1;
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
    return 0;
  }
  if (argc != 6 && argc != 8) {
    std::fprintf(stderr, "usage: table_writer TABLE WRITER OPERATIONS SEED LOG [NAME_FIELD NOTE_FIELD]\n");
    return 2;
  }
  const std::string writer = argv[2];
  const long operations = std::atol(argv[3]);
  std::mt19937 rng(static_cast<unsigned>(std::atol(argv[4])));
  Log log(argv[5]);
  if (!log.Ok()) return 2;

  CODE4 code;
  code.errOff = 1;
  code.lockTimeout = 20000;  // many writers on a slow machine
  DATA4* table = d4open(&code, argv[1]);
  if (!table) Fail(code, "open");
  FIELD4* id = d4field(table, "ID");
  FIELD4* name = d4field(table, argc == 8 ? argv[6] : "NAME");
  FIELD4* note = d4field(table, argc == 8 ? argv[7] : "NOTE");
  FIELD4* guid = d4field(table, "KXGUID");
  if (!id || !name || !note) {
    std::fprintf(stderr, "table_writer: %s lacks a field it writes\n", argv[1]);
    return 2;
  }
  std::vector<Own> own;
  long next = 1;

  auto append = [&](int count) {
    // Several appends go in one write batch.
    std::vector<std::string> lines;
    std::vector<Own> added;
    xbase::WriteBatch batch(count > 1 ? table : nullptr);
    for (int i = 0; i < count; ++i) {
      const std::string key = writer + "-" + std::to_string(next++);
      const std::string nm = "N" + std::to_string(rng() % 1000);
      const std::string text = Note(rng);
      if (d4append_start(table) < 0 || f4assign(id, key) < 0 || (guid && f4assign(guid, "PP" + key) < 0) ||
          f4assign(name, nm) < 0 ||
          f4memo_assign(note, text) < 0 || d4append(table) < 0) {
        Fail(code, "append");
      }
      added.push_back({key, d4recno(table), false});
      lines.push_back("A " + key + " " + nm + " " + std::to_string(text.size()));
    }
    if (count > 1 && batch.Finish() < 0) Fail(code, "batch end");
    for (auto& line : lines) log.Line(line);
    own.insert(own.end(), added.begin(), added.end());
  };

  for (long op = 0; op < operations; ++op) {
    const unsigned pick = rng() % 10;
    std::vector<std::size_t> live;
    for (std::size_t i = 0; i < own.size(); ++i) {
      if (!own[i].deleted) live.push_back(i);
    }
    if (pick < 4 || live.empty()) {
      append(1);
    } else if (pick < 5) {
      append(3);
    } else if (pick < 9) {
      Own& o = own[live[rng() % live.size()]];
      const std::string nm = "C" + std::to_string(rng() % 1000);
      const std::string text = Note(rng);
      if (d4go(table, o.recno) < 0) Fail(code, "go");
      if (f4str(id).rfind(o.id, 0) != 0) {
        std::fprintf(stderr, "table_writer: record %ld holds %s, not %s\n", o.recno, f4str(id).c_str(), o.id.c_str());
        return 1;
      }
      if (f4assign(name, nm) < 0 || f4memo_assign(note, text) < 0) Fail(code, "change");
      log.Line("C " + o.id + " " + nm + " " + std::to_string(text.size()));
    } else {
      Own& o = own[live[rng() % live.size()]];
      if (d4go(table, o.recno) < 0) Fail(code, "go");
      d4delete(table);
      if (code.errorCode < 0) Fail(code, "delete");
      o.deleted = true;
      log.Line("D " + o.id);
    }
  }
  if (d4close(table) < 0) Fail(code, "close");
  return 0;
}

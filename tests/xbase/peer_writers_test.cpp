// This engine's writers and another xBase program's on one issue table at
// once: two table_writer processes (tests/xbase/tools) beside the other
// program's random writer (`hbwriter`) and appender (`hbappend`), all in
// shared mode, each keeping to the FoxPro lock convention. Afterwards every
// operation either side reported committed must be in the table with its
// memo, nothing else may be there, the records that were there before are
// as they were, and both programs' checks pass.
//
// The other program's binaries are looked for in PAPYREL_PEERS; without
// them the tests are skipped. PAPYREL_MP_OPERATIONS sets the operations of
// each process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kPeers = PAPYREL_PEERS;
const fs::path kFixture = fs::path(PAPYREL_FIXTURES) / "xbase";

// Starts a program with its standard output and error in `out`.
pid_t Start(const std::vector<std::string>& args, const std::string& out) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ), 0) << args[0];
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunProgram(const std::vector<std::string>& args, const std::string& out) { return Wait(Start(args, out)); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// PAPYREL_MP_OPERATIONS sets the operations per process (a long run:
// scripts/xbase-multi-process).
int Operations(int fallback) {
  const char* text = std::getenv("PAPYREL_MP_OPERATIONS");
  return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

struct Record {
  long recno = 0;
  std::string guid, id, subject, memo;
  bool deleted = false;
};

std::vector<Record> ReadTable(const std::string& path) {
  std::vector<Record> records;
  CODE4 c4;
  DATA4* d4 = d4open(&c4, path.c_str());
  EXPECT_NE(d4, nullptr) << c4.errorText;
  if (!d4) return records;
  for (long r = 1; r <= d4reccount(d4); ++r) {
    EXPECT_EQ(d4go(d4, r), r4success) << c4.errorText;
    records.push_back({r, Trim(f4str(d4field(d4, "KXGUID"))), Trim(f4str(d4field(d4, "ID"))),
                       Trim(f4str(d4field(d4, "SUBJECT"))), f4memo_str(d4field(d4, "DESC")), d4deleted(d4) != 0});
  }
  EXPECT_EQ(c4.errorCode, 0) << c4.errorText;
  d4close(d4);
  return records;
}

// What the table must hold for one record, by its KXGUID: `memoHead` and
// then only `memoFill` characters (any number of them).
struct Want {
  std::string id, subject, memoHead;
  char memoFill = 0;
  std::size_t memoLength = std::string::npos;  // when known
  bool deleted = false;
  long recno = 0;  // when the writer reported it
};

// table_writer's log: "A id name noteLength", "C id name noteLength", "D id".
void AddOurLog(const std::string& path, std::map<std::string, Want>& want) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string op, id;
    words >> op >> id;
    Want& w = want["PP" + id];
    w.id = id;
    if (op == "D") {
      w.deleted = true;
      continue;
    }
    words >> w.subject >> w.memoLength;
    w.memoHead.clear();
    w.memoFill = 0;
    if (op == "A") w.deleted = false;
  }
}

// hbwriter's output: "A recno kxguid subject", "E recno kxguid subject",
// "D recno kxguid". Its memos are "peer memo TAG i " and x's (appended) or
// "peer memo edit TAG i " and y's (changed), i being the subject's last word.
void AddPeerWriterOutput(const std::string& path, std::map<std::string, Want>& want) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string op, guid;
    long recno = 0;
    if (!(words >> op >> recno >> guid) || (op != "A" && op != "E" && op != "D")) continue;  // a refusal
    Want& w = want[guid];
    w.recno = recno;
    if (op == "D") {
      w.deleted = true;
      continue;
    }
    std::getline(words >> std::ws, w.subject);
    std::istringstream subject(w.subject);
    std::vector<std::string> parts;
    for (std::string p; subject >> p;) parts.push_back(p);
    // "Peer TAG i" or "Peer edit TAG i"
    const bool edit = parts.size() == 4;
    w.memoHead = std::string(edit ? "peer memo edit " : "peer memo ") + parts[parts.size() - 2] + " " + parts.back() + " ";
    w.memoFill = edit ? 'y' : 'x';
    if (op == "A") w.id = "H" + parts[parts.size() - 2] + parts.back();  // a change keeps it
  }
}

// hbappend's records: kxguid "HB" TAG and i in 18 digits less the tag's
// length, id "H" TAG i, subject "Peer append TAG i", memo "peer memo i".
void AddPeerAppends(const std::string& tag, int count, std::map<std::string, Want>& want) {
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    const std::string guid = "HB" + tag + std::string(18 - tag.size() - number.size(), '0') + number;
    Want& w = want[guid];
    w.id = "H" + tag + number;
    w.subject = "Peer append " + tag + " " + number;
    w.memoHead = "peer memo " + number;
    w.memoLength = w.memoHead.size();
  }
}

void ExpectHolds(const Record& r, const Want& w) {
  EXPECT_EQ(r.id, w.id) << r.guid << " at " << r.recno;
  EXPECT_EQ(r.subject, w.subject) << r.guid << " at " << r.recno;
  EXPECT_EQ(r.deleted, w.deleted) << r.guid << " at " << r.recno;
  if (w.recno) {
    EXPECT_EQ(r.recno, w.recno) << r.guid;
  }
  if (w.memoLength != std::string::npos) {
    EXPECT_EQ(r.memo.size(), w.memoLength) << r.guid << " at " << r.recno;
  }
  if (!w.memoHead.empty() || w.memoFill) {
    const bool headOk = r.memo.compare(0, w.memoHead.size(), w.memoHead) == 0;
    const bool fillOk = r.memo.size() >= w.memoHead.size() &&
                        r.memo.find_first_not_of(w.memoFill, w.memoHead.size()) == std::string::npos;
    EXPECT_TRUE(headOk && (fillOk || !w.memoFill)) << r.guid << " at " << r.recno << " has memo \"" << r.memo << "\"";
  }
}

struct PeerCase {
  const char* what;
  bool engineMade;  // else a copy of the table the other program made (tests/fixtures/xbase)
};

void PrintTo(const PeerCase& c, std::ostream* out) { *out << c.what; }

class PeerWriters : public ::testing::TestWithParam<PeerCase> {};

TEST_P(PeerWriters, BothSidesKeepEveryCommittedRecordAndMemo) {
  for (const char* program : {"hbwriter", "hbappend", "hbcheck"}) {
    if (!fs::exists(kPeers / program)) GTEST_SKIP() << "the other xBase program's " << program << " is not in " << kPeers;
  }
  testing_support::TempDir dir;
  const std::string table = dir.File("issues.dbf");
  std::map<std::string, Want> want;
  std::vector<Record> before;
  if (GetParam().engineMade) {
    ASSERT_EQ(RunProgram({PAPYREL_TABLE_WRITER, "--create-issues", table}, dir.File("create.out")), 0)
        << ReadAll(dir.File("create.out"));
    // Records with memos in the first blocks, before the others come.
    ASSERT_EQ(RunProgram({PAPYREL_TABLE_WRITER, table, "S", "8", "7", dir.File("s.log"), "SUBJECT", "DESC"}, dir.File("s.out")), 0)
        << ReadAll(dir.File("s.out"));
    AddOurLog(dir.File("s.log"), want);
  } else {
    for (const char* ext : {"dbf", "fpt", "cdx"}) {
      fs::copy_file(kFixture / (std::string("peer.") + ext), dir.File(std::string("issues.") + ext));
      fs::permissions(dir.File(std::string("issues.") + ext), fs::perms::owner_write, fs::perm_options::add);
    }
    before = ReadTable(table);
  }

  const int operations = Operations(250);
  const int peerAppends = operations;
  std::vector<std::pair<std::string, pid_t>> running;
  for (const char* w : {"W0", "W1"}) {
    running.emplace_back(w, Start({PAPYREL_TABLE_WRITER, table, w, std::to_string(operations), std::to_string(w[1] * 31), dir.File(std::string(w) + ".log"),
                                   "SUBJECT", "DESC"},
                                  dir.File(std::string(w) + ".out")));
  }
  running.emplace_back("hbwriter", Start({(kPeers / "hbwriter").string(), table, std::to_string(operations), "X", "5"}, dir.File("hbwriter.out")));
  running.emplace_back("hbappend", Start({(kPeers / "hbappend").string(), table, std::to_string(peerAppends), "Y"},
                                         dir.File("hbappend.out")));
  for (const auto& [name, pid] : running) {
    EXPECT_EQ(Wait(pid), 0) << name << ": " << ReadAll(dir.File(name + ".out"));
  }

  AddOurLog(dir.File("W0.log"), want);
  AddOurLog(dir.File("W1.log"), want);
  AddPeerWriterOutput(dir.File("hbwriter.out"), want);
  AddPeerAppends("Y", peerAppends, want);

  const std::vector<Record> after = ReadTable(table);
  ASSERT_GE(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Record &a = before[i], &b = after[i];
    EXPECT_TRUE(a.guid == b.guid && a.id == b.id && a.subject == b.subject && a.memo == b.memo && a.deleted == b.deleted)
        << "record " << a.recno << " that was there before changed";
  }
  std::map<std::string, int> seen;
  for (std::size_t i = before.size(); i < after.size(); ++i) {
    const Record& r = after[i];
    ++seen[r.guid];
    auto it = want.find(r.guid);
    if (it == want.end()) {
      ADD_FAILURE() << "record " << r.recno << " (\"" << r.guid << "\", \"" << r.id << "\") was never reported committed";
      continue;
    }
    ExpectHolds(r, it->second);
  }
  for (const auto& [guid, w] : want) EXPECT_EQ(seen[guid], 1) << guid << " is in the table " << seen[guid] << " times";
  EXPECT_GT(want.size(), static_cast<std::size_t>(peerAppends + 50));

  EXPECT_EQ(RunProgram({PAPYREL_DBF, "check", table}, dir.File("check.out")), 0) << ReadAll(dir.File("check.out"));
  EXPECT_EQ(RunProgram({(kPeers / "hbcheck").string(), table}, dir.File("hbcheck.out")), 0) << ReadAll(dir.File("hbcheck.out"));
}

INSTANTIATE_TEST_SUITE_P(Tables, PeerWriters,
                         ::testing::Values(PeerCase{"made by this engine", true},
                                           PeerCase{"made by the other program", false}),
                         [](const auto& info) { return info.param.engineMade ? "EngineMade" : "PeerMade"; });

}  // namespace

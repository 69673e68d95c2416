// The cost of an issue's history entry per save: one issue changed the way
// the editor's save changes it (under the issue table's append lock: seek
// by kxguid, two fields assigned, written), with and without the history
// entry that goes with it (the issue taken before, the entry appended and
// chained), at 10,000 and 100,000 issues.

#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/issue_rows.h"
#include "bench/support/ratio_report.h"
#include "bench/support/temp_folder.h"
#include "history/history_table.h"
#include "history/issue_snapshot.h"
#include "xbase/codebase/codebase.h"

namespace {

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;

bench::TempFolder& Folder() {
  static bench::TempFolder folder;
  return folder;
}

// An issue table of `rows` issues (tags T1 and T14) per size and side, built
// once: the side with history has its own table and history file.
const std::string& TableOf(std::uint64_t rows, bool withHistory) {
  static std::map<std::pair<std::uint64_t, bool>, std::string> built;
  auto it = built.find({rows, withHistory});
  if (it != built.end()) return it->second;
  std::string path = Folder().File((withHistory ? "h" : "p") + std::to_string(rows) + "ts.dbf");
  CODE4 c4;
  bench::CreateIssueTable(c4, path, rows, false);
  return built.emplace(std::make_pair(rows, withHistory), path).first->second;
}

class Edits {
 public:
  Edits(const std::string& path) : table_(d4open(&c4_, path.c_str())) {
    if (!table_) throw std::runtime_error("cannot open " + path + ": " + c4_.errorText);
    d4tag_select(table_, nullptr);
    const long count = std::min<long>(d4reccount(table_), 1000);
    for (long record = 1; record <= count; ++record) {
      d4go(table_, record);
      guids_.push_back(f4str(d4field(table_, "kxguid")));
    }
    d4tag_select(table_, d4tag(table_, "T1"));
  }
  ~Edits() { d4close(table_); }

  // One save of the next issue in turn; its entry too with `history`.
  void Save(bool history) {
    const std::string& guid = guids_[next_++ % guids_.size()];
    if (d4lock_append(table_) != 0) throw std::runtime_error("lock: " + c4_.errorText);
    if (d4seek(table_, guid.c_str()) != r4success) throw std::runtime_error("seek: " + c4_.errorText);
    history::IssueSnapshot before;
    if (history) before = history::IssueSnapshot(table_);
    f4assign(d4field(table_, "subject"), "Changed subject " + std::to_string(next_));
    f4assign(d4field(table_, "modifiedon"), "2026-12-13 18:00:" + std::to_string(10 + next_ % 50));
    if (d4flush(table_) != 0) throw std::runtime_error("write: " + c4_.errorText);
    if (history) {
      const std::string failed = history::AppendChange(table_, before, before.ChangeTo(table_, "edit", "bench"));
      if (!failed.empty()) throw std::runtime_error(failed);
    }
    d4unlock(table_);
  }

 private:
  CODE4 c4_;
  DATA4* table_;
  std::vector<std::string> guids_;
  std::size_t next_ = 0;
};

void Run(benchmark::State& state, bool history) {
  Edits edits(TableOf(static_cast<std::uint64_t>(state.range(0)), history));
  edits.Save(history);  // the history's first entry is a baseline of every issue: not timed
  for (auto _ : state) edits.Save(history);
}

void BM_EditIssue(benchmark::State& state) { Run(state, false); }
void BM_EditIssueWithHistory(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_EditIssue)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditIssueWithHistory)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string large = "/" + std::to_string(kLarge), small = "/" + std::to_string(kSmall);
  return bench::RunWithRatios(argc, argv,
                              {
                                  {"edit with its history entry / edit, 100k", "BM_EditIssueWithHistory" + large,
                                   "BM_EditIssue" + large, 1.10, ""},
                                  {"edit with its history entry / edit, 10k", "BM_EditIssueWithHistory" + small,
                                   "BM_EditIssue" + small, 1.10, ""},
                              });
}

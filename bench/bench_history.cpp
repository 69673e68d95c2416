// The cost of an issue's history entry per save: one issue changed the way
// the editor's save changes it (under the issue table's append lock: seek
// by kxguid, two fields assigned, written), with and without the history
// entry that goes with it (the issue taken before, the entry appended and
// chained), at 10,000 and 100,000 issues; a new issue the same way; and
// entries in bulk: 100,000 `new` entries handed over at once (as a copy of
// 100,000 issues does), and the opening picture of a table of 100,000
// issues without history (as `sample` writes it), per entry and with their
// heap peak.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/issue_rows.h"
#include "bench/support/memory_probe.h"
#include "bench/support/ratio_report.h"
#include "bench/support/temp_folder.h"
#include "history/history_table.h"
#include "history/issue_snapshot.h"
#include "xbase/codebase/codebase.h"
#include "xbase/codebase/commit_group.h"
#include "xbase/table/durability.h"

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
    // As the editor's save: with history, the change and its entry commit
    // together in one commit group.
    std::optional<xbase::CommitGroup> group;
    history::IssueSnapshot before;
    if (history) {
      group.emplace(table_);
      before = history::IssueSnapshot(table_);
    }
    f4assign(d4field(table_, "subject"), "Changed subject " + std::to_string(next_));
    f4assign(d4field(table_, "modifiedon"), "2026-12-13 18:00:" + std::to_string(10 + next_ % 50));
    if (d4flush(table_) != 0) throw std::runtime_error("write: " + c4_.errorText);
    if (history) {
      const std::string failed = history::AppendChange(table_, before, before.ChangeTo(table_, "edit", "bench"));
      if (!failed.empty()) throw std::runtime_error(failed);
      if (group->Finish() != 0) throw std::runtime_error("commit: " + c4_.errorText);
    }
    d4unlock(table_);
  }

 private:
  CODE4 c4_;
  DATA4* table_;
  std::vector<std::string> guids_;
  std::size_t next_ = 0;
};

// New issues, one at a time, each with its entry with `history`.
class News {
 public:
  News(const std::string& path) : table_(d4open(&c4_, path.c_str())), fields_(table_) {
    if (!table_) throw std::runtime_error("cannot open " + path + ": " + c4_.errorText);
    next_ = static_cast<std::uint64_t>(d4reccount(table_)) + 1000000;
  }
  ~News() { d4close(table_); }

  void Add(bool history) {
    if (d4lock_append(table_) != 0) throw std::runtime_error("lock: " + c4_.errorText);
    std::optional<xbase::CommitGroup> group;
    if (history) group.emplace(table_);
    if (!fields_.Append(bench::MakeIssue(next_++))) throw std::runtime_error("append: " + c4_.errorText);
    if (history) {
      const history::IssueSnapshot none;
      const std::string failed = history::AppendChange(table_, none, none.ChangeTo(table_, "new", "bench"));
      if (!failed.empty()) throw std::runtime_error(failed);
      if (group->Finish() != 0) throw std::runtime_error("commit: " + c4_.errorText);
    }
    d4unlock(table_);
  }

 private:
  CODE4 c4_;
  DATA4* table_;
  bench::IssueFields fields_;
  std::uint64_t next_;
};

void RunNew(benchmark::State& state, bool history) {
  News news(TableOf(static_cast<std::uint64_t>(state.range(0)), history));
  news.Add(history);  // the history's first entry is a baseline of every issue: not timed
  for (auto _ : state) news.Add(history);
}

void BM_NewIssue(benchmark::State& state) { RunNew(state, false); }
void BM_NewIssueWithHistory(benchmark::State& state) { RunNew(state, true); }

// The entry of a new issue with every field, as a copy makes it.
history::Entry NewEntryOf(std::uint64_t n) {
  const bench::IssueRow r = bench::MakeIssue(n);
  history::IssueFields fields = {{"kxguid", r.kxguid}, {"fileid", r.fileid}, {"docid", r.docid},
                                 {"objectid", r.objectid}, {"objecttype", r.objecttype}, {"field", r.field},
                                 {"type", r.type}, {"id", r.id}, {"subject", r.subject}, {"desc", r.desc},
                                 {"resolution", r.resolution}, {"priority", r.priority}, {"createdby", r.createdby},
                                 {"assignedto", r.assignedto}, {"createdon", r.createdon},
                                 {"modifiedon", r.modifiedon}, {"status", r.status},
                                 {"percent", std::to_string(r.percent)}, {"roll", r.roll ? "T" : "F"}};
  history::Entry entry;
  entry.at = "2026-12-14T03:00:00Z";
  entry.user = "bench";
  entry.kxguid = r.kxguid;
  entry.number = r.id;
  entry.action = "new";
  entry.note = "copy";
  entry.changes = history::FieldChanges({}, fields);
  return entry;
}

// 100,000 entries handed to the history in one call. The table is an empty
// issue table, so that the history has no opening picture to write.
void BM_AppendEntriesInBulk(benchmark::State& state) {
  const auto count = static_cast<std::uint64_t>(state.range(0));
  std::int64_t peak = 0;
  bench::TempFolder folder;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = folder.File(std::to_string(++round) + "bulkts.dbf");
    {
      CODE4 c4;
      bench::CreateIssueTable(c4, path, 0, false);
    }
    std::vector<history::Entry> entries;
    entries.reserve(count);
    for (std::uint64_t n = 0; n < count; ++n) entries.push_back(NewEntryOf(n));
    CODE4 c4;
    c4.durability = xbase::Durability::Off;  // bulk work: the entries' own cost
    DATA4* table = d4open(&c4, path.c_str());
    bench::MemoryProbe probe;
    state.ResumeTiming();
    const std::string failed = history::AppendEntries(table, std::move(entries));
    state.PauseTiming();
    peak = probe.PeakHeapGrowth();
    d4close(table);
    state.ResumeTiming();
    if (!failed.empty()) state.SkipWithError(failed.c_str());
  }
  state.counters["per_entry_us"] = benchmark::Counter(static_cast<double>(count) * 1e-6,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  state.counters["peak_heap"] = static_cast<double>(peak);
}

// The opening picture of a table of issues without history: one `baseline`
// entry per issue, written as `sample` writes it.
void BM_OpeningPicture(benchmark::State& state) {
  const auto count = static_cast<std::uint64_t>(state.range(0));
  std::int64_t peak = 0;
  bench::TempFolder folder;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = folder.File(std::to_string(++round) + "pictts.dbf");
    {
      CODE4 c4;
      bench::CreateIssueTable(c4, path, count, false);
    }
    CODE4 c4;
    c4.durability = xbase::Durability::Off;
    DATA4* table = d4open(&c4, path.c_str());
    bench::MemoryProbe probe;
    state.ResumeTiming();
    const std::string failed = history::RecordNewIssues(table, 1, "bench", "sample");
    state.PauseTiming();
    peak = probe.PeakHeapGrowth();
    d4close(table);
    state.ResumeTiming();
    if (!failed.empty()) state.SkipWithError(failed.c_str());
  }
  state.counters["per_entry_us"] = benchmark::Counter(static_cast<double>(count) * 1e-6,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  state.counters["peak_heap"] = static_cast<double>(peak);
}

void Run(benchmark::State& state, bool history) {
  Edits edits(TableOf(static_cast<std::uint64_t>(state.range(0)), history));
  edits.Save(history);  // the history's first entry is a baseline of every issue: not timed
  for (auto _ : state) edits.Save(history);
}

void BM_EditIssue(benchmark::State& state) { Run(state, false); }
void BM_EditIssueWithHistory(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_EditIssue)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditIssueWithHistory)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewIssue)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewIssueWithHistory)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendEntriesInBulk)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpeningPicture)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string large = "/" + std::to_string(kLarge), small = "/" + std::to_string(kSmall);
  return bench::RunWithRatios(argc, argv,
                              {
                                  {"edit with its history entry / edit, 100k", "BM_EditIssueWithHistory" + large,
                                   "BM_EditIssue" + large, 1.10, ""},
                                  {"edit with its history entry / edit, 10k", "BM_EditIssueWithHistory" + small,
                                   "BM_EditIssue" + small, 1.10, ""},
                                  {"new issue with its history entry / new issue, 100k",
                                   "BM_NewIssueWithHistory" + large, "BM_NewIssue" + large, 1.10, ""},
                                  {"new issue with its history entry / new issue, 10k",
                                   "BM_NewIssueWithHistory" + small, "BM_NewIssue" + small, 1.10, ""},
                              });
}

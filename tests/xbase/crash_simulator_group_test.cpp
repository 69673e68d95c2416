// A commit group against a power cut: a change to an indexed table and an
// entry appended to a table without an index (as an issue and its history
// entry) are committed together. Every picture of the files a power cut
// could leave (tests/support/crash_simulator.h) must open, pass the check,
// and show both tables after the same number of changes: each group is
// there whole or not at all, whichever table is opened first.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/crash_simulator.h"
#include "tests/support/temp_dir.h"
#include "xbase/base/write_log.h"
#include "xbase/codebase/codebase.h"
#include "xbase/codebase/commit_group.h"
#include "xbase/table/table.h"

namespace {

namespace fs = std::filesystem;

// What both tables hold after n changes: the subjects of the items, and the
// entries of the log.
struct State {
  std::vector<std::string> subjects;
  std::vector<std::string> entries;
  bool operator==(const State& o) const { return subjects == o.subjects && entries == o.entries; }
};

std::string EntryText(std::size_t n) {
  std::string text = "entry " + std::to_string(n) + ":";
  while (text.size() < 60 + 37 * n) text += " change " + std::to_string(text.size());
  return text;
}

void Go(DATA4* items, long id) {
  d4tag_select(items, d4tag(items, "ID"));
  ASSERT_EQ(d4seek_double(items, static_cast<double>(id)), 0);
}

void AddEntry(DATA4* log, std::size_t n) {
  ASSERT_EQ(d4append_start(log, 0), 0);
  f4assign_long(d4field(log, "SEQ"), static_cast<long>(n));
  f4memo_assign(d4field(log, "TEXT"), EntryText(n));
  ASSERT_EQ(d4append(log), 0);
}

// One change: the item renamed and/or an entry appended, in a group when both.
struct Step {
  long id = 0;  // 0: no item changed
  bool entry = true;
  bool grouped = true;
};

void Apply(const Step& step, DATA4* items, DATA4* log, State& model) {
  std::optional<xbase::CommitGroup> group;
  if (step.grouped) group.emplace(items);
  if (step.id > 0) {
    Go(items, step.id);
    const std::string subject = "subject " + std::to_string(step.id) + " changed " + std::to_string(model.entries.size());
    f4assign(d4field(items, "SUBJECT"), subject);
    model.subjects[static_cast<std::size_t>(step.id - 1)] = subject;
  }
  if (step.entry) {
    if (group) {
      ASSERT_EQ(group->Join(log), 0);
    }
    AddEntry(log, model.entries.size() + 1);
    model.entries.push_back(EntryText(model.entries.size() + 1));
  }
  if (group) {
    ASSERT_EQ(group->Finish(), 0) << d4code(items)->errorText;
  }
}

std::optional<State> Read(const fs::path& folder, bool logFirst, std::string& why) {
  CODE4 c4;
  DATA4* log = nullptr;
  DATA4* items = nullptr;
  const std::string logPath = (folder / "loghi.dbf").string(), itemsPath = (folder / "items.dbf").string();
  // Opening either table writes back what the journal holds of both.
  if (logFirst) log = d4open(&c4, logPath.c_str());
  items = d4open(&c4, itemsPath.c_str());
  if (!logFirst) log = d4open(&c4, logPath.c_str());
  if (!items || !log) {
    why = "does not open: " + c4.errorText;
    return std::nullopt;
  }
  for (const std::string& path : {itemsPath, logPath}) {
    const std::vector<std::string> problems = xbase::Table::Open(path)->Check();
    if (!problems.empty()) {
      why = path + " fails the check: " + problems.front();
      return std::nullopt;
    }
  }
  State state;
  d4tag_select(items, nullptr);
  for (long r = 1; r <= d4reccount(items); ++r) {
    d4go(items, r);
    std::string subject = f4str(d4field(items, "SUBJECT"));
    subject.erase(subject.find_last_not_of(' ') + 1);
    state.subjects.push_back(subject);
  }
  for (long r = 1; r <= d4reccount(log); ++r) {
    d4go(log, r);
    state.entries.push_back(f4memo_str(d4field(log, "TEXT")));
  }
  return state;
}

// `oneSync`: the steps (by index) that must wait for the disk exactly once.
void RunGroupScenario(const std::vector<Step>& steps, const std::vector<std::size_t>& oneSync = {}) {
  testing_support::TempDir dir;
  const fs::path work = fs::path(dir.path()) / "work";
  const fs::path picture = fs::path(dir.path()) / "picture";
  fs::create_directories(work);
  State model;
  {
    CODE4 c4;
    DATA4* items = d4create(&c4, (work / "items.dbf").string().c_str(), {{"ID", 'N', 6, 0}, {"SUBJECT", 'C', 50, 0}},
                            {{"ID", "ID", "", false, false}});
    ASSERT_NE(items, nullptr) << c4.errorText;
    for (long id = 1; id <= 12; ++id) {
      d4append_start(items, 0);
      f4assign_long(d4field(items, "ID"), id);
      f4assign(d4field(items, "SUBJECT"), "subject " + std::to_string(id));
      ASSERT_EQ(d4append(items), 0);
      model.subjects.push_back("subject " + std::to_string(id));
    }
    DATA4* log = d4create(&c4, (work / "loghi.dbf").string().c_str(), {{"SEQ", 'N', 6, 0}, {"TEXT", 'M', 10, 0}}, {});
    ASSERT_NE(log, nullptr) << c4.errorText;
    d4close(log);
    d4close(items);
  }
  std::vector<State> states{model};
  crash_simulator::Disk disk(work);
  std::vector<xbase::write_log::Event> events;
  {
    xbase::write_log::Recording recording;
    CODE4 c4;
    DATA4* items = d4open(&c4, (work / "items.dbf").string().c_str());
    DATA4* log = d4open(&c4, (work / "loghi.dbf").string().c_str());
    ASSERT_TRUE(items && log) << c4.errorText;
    for (const Step& step : steps) {
      Apply(step, items, log, model);
      states.push_back(model);
      ASSERT_EQ(c4.errorCode, 0) << c4.errorText;
      xbase::write_log::Note("change");
    }
    d4close(log);
    d4close(items);
    events = recording.Events();
  }
  // The syncs of each step: those between its note and the one before.
  std::vector<int> syncs(1, 0);
  for (const auto& e : events) {
    if (e.kind == xbase::write_log::Kind::Note) syncs.push_back(0);
    if (e.kind == xbase::write_log::Kind::Sync || e.kind == xbase::write_log::Kind::SyncFolder) ++syncs.back();
  }
  for (std::size_t step : oneSync) EXPECT_EQ(syncs[step], 1) << "step " << step << " waits for the disk more than once";
  const int checked = disk.Replay(events, [&](const crash_simulator::Picture& files, const crash_simulator::Point& at) {
    const std::string context = "power cut " + at.description + ", after " + std::to_string(at.notes) + " changes";
    for (const bool logFirst : {true, false}) {
      crash_simulator::Disk::Materialize(files, picture);
      std::string why;
      const std::optional<State> found = Read(picture, logFirst, why);
      if (!found) {
        ADD_FAILURE() << context << ": " << why;
        return false;
      }
      const auto n = static_cast<std::size_t>(at.notes);
      if (*found == states[n] || (n + 1 < states.size() && *found == states[n + 1])) continue;
      ADD_FAILURE() << context << (logFirst ? " (the log opened first)" : " (the items opened first)") << ": "
                    << found->entries.size() << " entries, expected " << states[n].entries.size()
                    << (n + 1 < states.size() ? " or " + std::to_string(states[n + 1].entries.size()) : "")
                    << (found->subjects == states[n].subjects ? "" : ", the items differ from what was committed");
      return false;
    }
    return true;
  });
  EXPECT_GT(checked, static_cast<int>(steps.size()));
}

TEST(CrashSimulatorGroup, AChangeAndItsEntryAreThereTogetherOrNeither) {
  // The first group links the log's journal to the items' (once); the next
  // ones each wait for the disk once, as a change alone does.
  RunGroupScenario({{3, true, true}, {7, true, true}, {7, true, true}}, {1, 2});
}

TEST(CrashSimulatorGroup, EntriesAloneAndChangesAloneBetweenGroups) {
  // An entry alone after a group goes to the log's own journal; the next
  // group puts it on the device first, so that replay keeps the order.
  RunGroupScenario({{2, true, true}, {0, true, false}, {5, false, false}, {9, true, true}});
}

}  // namespace

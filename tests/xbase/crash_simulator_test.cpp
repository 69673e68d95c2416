// Durable commits against a power cut: each operation runs with its file
// writes and syncs recorded; then every picture of the files a power cut
// could have left (tests/support/crash_simulator.h) must open, pass the
// check once opening has mended it, and hold every change committed before
// the cut, and the change in flight whole or not at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/crash_simulator.h"
#include "tests/support/temp_dir.h"
#include "xbase/base/write_log.h"
#include "xbase/codebase/codebase.h"
#include "xbase/table/table.h"

namespace {

namespace fs = std::filesystem;

// The expected content of one record; the deleted mark is part of equality, so a picture that
// loses or gains a delete mark counts as a different row.
struct Row {
  std::string name;
  std::string notes;
  bool deleted = false;
  bool operator==(const Row& o) const { return name == o.name && notes == o.notes && deleted == o.deleted; }
};
using State = std::map<long, Row>;  // by ID

// One committed change: what it does to the table, and to the expected rows.
struct Step {
  // Names the change in failure messages and in the note recorded after it.
  std::string what;
  // Makes the change on the open table, while the writes are being recorded.
  std::function<void(DATA4*)> apply;
  // Makes the same change to the expected rows; it has to agree with apply, or every picture taken
  // after the step fails.
  std::function<void(State&)> model;
};

std::string Memo(long id, std::size_t length) {
  std::string text = "notes of " + std::to_string(id) + ":";
  while (text.size() < length) text += " line " + std::to_string(text.size());
  return text.substr(0, length);
}

// Moves to the record with this ID through the ID tag. A failed ASSERT here returns only from Go,
// so the calling step still goes on to write to whatever record is current.
void Go(DATA4* d4, long id) {
  d4tag_select(d4, d4tag(d4, "ID"));
  ASSERT_EQ(d4seek_double(d4, static_cast<double>(id)), 0) << "no record with ID " << id;
}

// Appends one record: d4append_start opens the new record, the three assigns fill it, and d4append
// commits it.
void Append(DATA4* d4, long id, const std::string& name, const std::string& notes) {
  ASSERT_EQ(d4append_start(d4, 0), 0);
  f4assign_long(d4field(d4, "ID"), id);
  f4assign(d4field(d4, "NAME"), name);
  f4memo_assign(d4field(d4, "NOTES"), notes);
  ASSERT_EQ(d4append(d4), 0);
}

// Twenty rows with IDs 1 to 20. Row 5 starts with a 300-byte memo and every other row with 40
// bytes, so edits to row 5 replace a longer existing memo.
State Initial() {
  State s;
  for (long id = 1; id <= 20; ++id) s[id] = Row{"row " + std::to_string(id), Memo(id, id == 5 ? 300 : 40), false};
  return s;
}

// Writes the starting table with an ID tag and an UPPER(NAME) tag. It runs before the recording
// starts, so none of its writes appear among the events.
void MakeTable(const std::string& path, const State& rows) {
  CODE4 c4;
  DATA4* d4 = d4create(&c4, path.c_str(), {{"ID", 'N', 6, 0}, {"NAME", 'C', 40, 0}, {"NOTES", 'M', 10, 0}},
                       {{"ID", "ID", "", false, false}, {"NAME", "UPPER(NAME)", "", false, false}});
  ASSERT_NE(d4, nullptr) << c4.errorText;
  for (const auto& [id, row] : rows) Append(d4, id, row.name, row.notes);
  d4close(d4);
}

// The rows of the table at `path` as opening it (which mends) shows them,
// or a text saying why it cannot be read.
std::optional<State> ReadRows(const std::string& path, std::string& why) {
  // Opening through d4open is what mends the table, so the check below is run on the table as it
  // was mended.
  CODE4 c4;
  DATA4* d4 = d4open(&c4, path.c_str());
  if (d4 == nullptr) {
    why = "does not open: " + c4.errorText;
    return std::nullopt;
  }
  const std::vector<std::string> problems = xbase::Table::Open(path)->Check();
  if (!problems.empty()) {
    why = "fails the check: " + problems.front();
    return std::nullopt;
  }
  State rows;
  // With no tag selected, records are read in file order, from 1 to the record count.
  d4tag_select(d4, nullptr);
  for (long r = 1; r <= d4reccount(d4); ++r) {
    d4go(d4, r);
    const long id = f4long(d4field(d4, "ID"));
    std::string name = f4str(d4field(d4, "NAME"));
    // Strips the padding spaces of the fixed-width character field so that the name compares with
    // the model's text.
    name.erase(name.find_last_not_of(' ') + 1);
    // A second record with the same ID means a change was applied twice or only partly, so the
    // picture is rejected rather than one copy being silently kept.
    if (!rows.emplace(id, Row{name, f4memo_str(d4field(d4, "NOTES")), d4deleted(d4) != 0}).second) {
      why = "holds ID " + std::to_string(id) + " twice";
      return std::nullopt;
    }
  }
  // Every tag finds every record.
  for (const auto& [id, row] : rows) {
    // The tag is selected again for each ID because the loop above left no tag selected.
    d4tag_select(d4, d4tag(d4, "ID"));
    if (d4seek_double(d4, static_cast<double>(id)) != 0) {
      why = "its ID tag misses " + std::to_string(id);
      return std::nullopt;
    }
  }
  return rows;
}

// Text for failure messages: "(none)" when the ID is absent, otherwise the name, the memo length
// and any delete mark.
std::string Describe(const std::optional<Row>& row) {
  if (!row) return "(none)";
  return "'" + row->name + "' with " + std::to_string(row->notes.size()) + " bytes of notes" +
         (row->deleted ? ", deleted" : "");
}

// An absent ID gives nullopt, so comparing two Find results also catches a row that should or
// should not exist.
std::optional<Row> Find(const State& s, long id) {
  auto it = s.find(id);
  return it == s.end() ? std::nullopt : std::optional<Row>(it->second);
}

// Runs the steps with the writes recorded, then checks every picture.
void RunScenario(const std::vector<Step>& steps) {
  // The work folder holds the live files. Each picture is written into the picture folder and
  // opened there.
  testing_support::TempDir dir;
  const fs::path work = fs::path(dir.path()) / "work";
  const fs::path picture = fs::path(dir.path()) / "picture";
  fs::create_directories(work);
  const std::string table = (work / "t.dbf").string();
  // states[i] holds the expected rows after i committed steps. For example, three steps give four
  // states, states[0] to states[3].
  std::vector<State> states{Initial()};
  MakeTable(table, states.back());
  for (const Step& step : steps) {
    states.push_back(states.back());
    step.model(states.back());
  }

  crash_simulator::Disk disk(work);
  std::vector<xbase::write_log::Event> events;
  {
    // Events are captured only while this object is in scope, so the open, every step and the
    // close all fall inside it.
    xbase::write_log::Recording recording;
    CODE4 c4;
    DATA4* d4 = d4open(&c4, table.c_str());
    ASSERT_NE(d4, nullptr) << c4.errorText;
    for (const Step& step : steps) {
      step.apply(d4);
      ASSERT_EQ(c4.errorCode, 0) << step.what << ": " << c4.errorText;
      // The note follows the step, so the number of notes made before a cut equals the number of
      // steps committed.
      xbase::write_log::Note(step.what);
    }
    d4close(d4);
    // The events are taken after d4close, so the writes the close makes are among them.
    events = recording.Events();
  }
  // For debugging: setting this variable prints each event's index, kind number, path, offset,
  // byte count and target to stderr.
  if (std::getenv("PAPYREL_CRASH_EVENTS")) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      std::fprintf(stderr, "%zu kind %d %s %llu %zu %s\n", i, static_cast<int>(events[i].kind), events[i].path.c_str(),
                   static_cast<unsigned long long>(events[i].offset), events[i].bytes.size(), events[i].target.c_str());
    }
  }

  // The callback returns false once it has reported a failure for a picture and true when the
  // picture passes.
  const int checked = disk.Replay(events, [&](const crash_simulator::Picture& files, const crash_simulator::Point& at) {
    // Writes the files of this picture into the picture folder.
    crash_simulator::Disk::Materialize(files, picture);
    const std::string context = "power cut " + at.description + ", after " + std::to_string(at.notes) + " of " +
                                std::to_string(steps.size()) + " changes committed";
    std::string why;
    const std::optional<State> rows = ReadRows((picture / "t.dbf").string(), why);
    if (!rows) {
      ADD_FAILURE() << context << ": the table " << why;
      return false;
    }
    // before is the state after the steps committed before the cut. after is the state of the step
    // in flight; it is null once every step is committed. For example, with three steps and notes
    // of 3, 3 + 1 < 4 fails.
    const State& before = states[static_cast<std::size_t>(at.notes)];
    const State* after = static_cast<std::size_t>(at.notes) + 1 < states.size() ? &states[at.notes + 1] : nullptr;
    // The change in flight is there whole or not at all.
    if (*rows == before || (after && *rows == *after)) return true;
    // Collects the IDs of all three states, so that the first row matching neither the committed
    // nor the in-flight state can be named.
    std::set<long> ids;
    for (const auto* s : {&before, after, &*rows}) {
      if (s) for (const auto& [id, row] : *s) ids.insert(id);
    }
    for (long id : ids) {
      const std::optional<Row> found = Find(*rows, id);
      if (found == Find(before, id) || (after && found == Find(*after, id))) continue;
      ADD_FAILURE() << context << ": ID " << id << " is " << Describe(found) << ", committed "
                    << Describe(Find(before, id)) << (after ? ", in flight " + Describe(Find(*after, id)) : "");
      return false;
    }
    // Every row matches one of the two states, yet the whole matches neither: some of a batch's
    // rows are new and others old.
    ADD_FAILURE() << context << ": the change in flight is there only in part";
    return false;
  });
  // The test fails unless Replay returns more than the number of steps.
  EXPECT_GT(checked, static_cast<int>(steps.size()));
}

// Renames the record with this ID. The model sets only the name, so the notes and the delete mark
// are expected to stay as they were.
Step EditName(long id, const std::string& name) {
  return {"rename " + std::to_string(id), [=](DATA4* d4) {
            Go(d4, id);
            f4assign(d4field(d4, "NAME"), name);
          },
          [=](State& s) { s[id].name = name; }};
}

// Replaces the memo of the record with this ID by a memo of `length` bytes.
Step SetNotes(long id, std::size_t length) {
  return {"notes of " + std::to_string(id) + " to " + std::to_string(length), [=](DATA4* d4) {
            Go(d4, id);
            f4memo_assign(d4field(d4, "NOTES"), Memo(id, length));
          },
          [=](State& s) { s[id].notes = Memo(id, length); }};
}

// Deletes the listed records, or recalls them when recall is true. More than one ID is wrapped in
// a batch, so the whole set has to survive a cut together.
Step Delete(std::vector<long> ids, bool recall = false) {
  return {(recall ? "recall" : "delete") + std::string(" some"), [=](DATA4* d4) {
            if (ids.size() > 1) d4batch_begin(d4);
            for (long id : ids) {
              Go(d4, id);
              recall ? d4recall(d4) : d4delete(d4);
            }
            if (ids.size() > 1) d4batch_end(d4);
          },
          [=](State& s) {
            // A recall clears the mark, so the model sets deleted to !recall.
            for (long id : ids) s[id].deleted = !recall;
          }};
}

// Appends IDs first to first + count - 1, each with a memo of memoLength bytes; more than one row
// goes in one batch.
Step AppendRows(long first, int count, std::size_t memoLength) {
  return {"append " + std::to_string(count), [=](DATA4* d4) {
            if (count > 1) d4batch_begin(d4);
            for (long id = first; id < first + count; ++id) Append(d4, id, "new " + std::to_string(id), Memo(id, memoLength));
            if (count > 1) d4batch_end(d4);
          },
          [=](State& s) {
            for (long id = first; id < first + count; ++id) s[id] = Row{"new " + std::to_string(id), Memo(id, memoLength), false};
          }};
}

// Makes the inner steps one change with a single note, so a cut must leave all of them or none.
Step Batch(std::string what, std::vector<Step> inner) {
  return {what, [=](DATA4* d4) {
            d4batch_begin(d4);
            for (const Step& s : inner) s.apply(d4);
            d4batch_end(d4);
          },
          [=](State& s) {
            for (const Step& step : inner) step.model(s);
          }};
}

Step Pack() {
  return {"pack", [](DATA4* d4) { d4pack(d4); },
          [](State& s) {
            // erase returns the next iterator, and a kept row advances with std::next, so the loop
            // visits each row once.
            for (auto it = s.begin(); it != s.end();) it = it->second.deleted ? s.erase(it) : std::next(it);
          }};
}

// Empties the table, and the expected rows with it.
Step Zap() {
  return {"zap", [](DATA4* d4) { d4zap(d4); }, [](State& s) { s.clear(); }};
}

TEST(CrashSimulator, Append) {
  // One row, then five rows in a batch, then one row with a 2000-byte memo.
  RunScenario({AppendRows(101, 1, 30), AppendRows(102, 5, 200), AppendRows(107, 1, 2000)});
}

TEST(CrashSimulator, Edit) {
  // Records 7 and 16 lie across a sector boundary: a torn write of either
  // leaves part of the old record and part of the new.
  RunScenario({EditName(7, "renamed seven, a longer name than before"),
               Batch("four renames and a memo", {EditName(4, "a"), EditName(16, "sixteen renamed in a batch"),
                                                 EditName(12, "c"), EditName(17, "d"), SetNotes(12, 90)}),
               EditName(20, "aaa first by name")});
}

// Deletes 2, then deletes 4, 6 and 8 in one batch, then recalls 2.
TEST(CrashSimulator, Delete) { RunScenario({Delete({2}), Delete({4, 6, 8}), Delete({2}, true)}); }

TEST(CrashSimulator, MemoThatGrows) {
  // 590 bytes fit in the blocks of 600 and are written over them in place.
  RunScenario({SetNotes(5, 600), SetNotes(5, 590), SetNotes(5, 3000), SetNotes(5, 20000), SetNotes(5, 20)});
}

// Deletes five rows in one batch, packs them out, then appends a row to the packed table.
TEST(CrashSimulator, Pack) { RunScenario({Delete({1, 3, 5, 7, 9}), Pack(), AppendRows(201, 1, 50)}); }

// The rename before the zap checks that a cut during the zap leaves either the renamed rows or an
// empty table.
TEST(CrashSimulator, Zap) { RunScenario({EditName(3, "renamed before the zap"), Zap(), AppendRows(301, 2, 60)}); }

}  // namespace

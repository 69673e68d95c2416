/*
 * Helpers for sync tests that build client-file tables, write and delete xBase records from string
 * maps, read them back the same way, and check that a failed operation left a folder intact. A
 * test typically calls CreateClientFile, fills tables with AddRecord and AddSettings using Issue's
 * defaults, then takes Snapshot and RecordsOf before the operation and passes both to
 * ExpectIntactAfterFailure after it.
 */
#include "client_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "store/client_file_schema.h"
#include "store/codebase_rowset.h"
#include "xbase/table/table.h"

namespace sync_test {

// An empty error string from table creation means success; the base path is shown on failure.
void CreateClientFile(CODE4& c4, const std::string& basePath) {
  const std::string error = app::CreateClientFileTables(c4, basePath);
  ASSERT_EQ(error, "") << basePath;
}

// Zero-padded to 21 digits: Guid(7) gives "G" followed by twenty zeros and a 7, which is 22
// characters and fits the buffer for any int.
std::string Guid(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "G%021d", n);
  return text;
}

// The month and year are fixed and minutes are zero, so stamps differ only by day and hour.
double When(int day, int hour) { return platform::OleFromYmdHms(2026, 1, day, hour, 0, 0); }
std::string Stamp(int day, int hour) { return platform::DateTimeToStringA(When(day, hour), 0); }

// Starts from a full default issue and lets `more` replace or add fields; for example, more =
// {{"status","C"}} yields status "C" with every other default kept.
Fields Issue(int n, const std::string& number, int day, const Fields& more) {
  const std::string stamp = Stamp(day);
  Fields fields = {{"kxguid", Guid(n)},    {"id", number},        {"subject", "Issue " + std::to_string(n)},
                   {"status", "N"},        {"priority", "1"},     {"createdon", stamp},
                   {"modifiedon", stamp},  {"kxdated", stamp},    {"kxdater", stamp},
                   {"createdby", "ann"},   {"assignedto", "SUP"}, {"roll", "F"},
                   {"archive", "F"},       {"cleared", "F"},      {"percent", "0"}};
  for (const auto& [name, value] : more) fields[name] = value;
  return fields;
}

// Each call opens its own rowset on the table and appends exactly one record.
void AddRecord(CODE4& c4, const std::string& path, const Fields& fields) {
  CodeBaseRowset::Rowset rowset(&c4, path);
  ASSERT_TRUE(rowset.IsOpen()) << path;
  rowset.AddNew();
  for (const auto& [name, value] : fields) rowset.SetValue(name, VariantVariable::Variable(value), true);
  rowset.Update();
}

// Deletes the first record whose kxguid matches and stops there; the test fails if none matches.
void DeleteRecord(CODE4& c4, const std::string& path, const std::string& guid) {
  CodeBaseRowset::Rowset rowset(&c4, path);
  for (rowset.MoveFirst(); !rowset.IsEOF(); rowset.MoveNext()) {
    if (std::string(rowset.GetValue("kxguid", true).GetString()) == guid) {
      ASSERT_TRUE(rowset.Delete());
      return;
    }
  }
  FAIL() << guid << " is not in " << path;
}

namespace {

// Field indexes run from 1 to the field count. Names are lower-cased so lookups like "kxguid" work
// whatever case the table stores.
Fields ReadRecord(CodeBaseRowset::Rowset& rowset) {
  Fields fields;
  for (int i = 1; i <= rowset.GetFieldCount(); ++i) {
    DATA4* table = rowset.GetTable();
    FIELD4* field = d4field_j(table, i);
    std::string name = f4name(field);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Logical fields come back as "T" or "F", the same strings Issue writes, so a record read back
    // can be compared with the fields that were written.
    if (f4type(field) == 'L') {
      fields[name] = rowset.GetValue(name).ToInteger() != 0 ? "T" : "F";
    } else {
      fields[name] = rowset.GetValue(name, true).ToString();
    }
  }
  return fields;
}

}  // namespace

// Reads the whole table on each call; an empty map means no record has that guid.
Fields FindByGuid(CODE4& c4, const std::string& path, const std::string& guid) {
  for (Fields& record : AllRecords(c4, path)) {
    if (record["kxguid"] == guid) return record;
  }
  return {};
}

std::vector<Fields> AllRecords(CODE4& c4, const std::string& path) {
  std::vector<Fields> records;
  CodeBaseRowset::Rowset rowset(&c4, path);
  for (rowset.MoveFirst(); !rowset.IsEOF(); rowset.MoveNext()) records.push_back(ReadRecord(rowset));
  return records;
}

// Settings rows in ac.dbf are keyed by a one-character type and a number, with the XML in
// long_desc.
void AddSettings(CODE4& c4, const std::string& basePath, char type, const std::string& number,
                 const std::string& xml) {
  AddRecord(c4, basePath + "ac.dbf", {{"act_type", std::string(1, type)}, {"act_num", number}, {"long_desc", xml}});
}

std::string ReadSettings(CODE4& c4, const std::string& basePath, char type, const std::string& number) {
  for (Fields& record : AllRecords(c4, basePath + "ac.dbf")) {
    if (record["act_type"] == std::string(1, type) && record["act_num"] == number) return record["long_desc"];
  }
  return "<none>";
}

// Keys are paths relative to the folder, including subfolders; values are the raw bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[std::filesystem::relative(entry.path(), folder).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

std::vector<std::string> CheckClientFile(const std::string& basePath) {
  std::vector<std::string> problems;
  // Each problem is prefixed with its table's suffix, e.g. "an: ...", so the failing table is
  // named.
  for (const char* suffix : {"ts", "sh", "an", "ac"}) {
    for (const std::string& problem : xbase::Table::Open(basePath + suffix + ".dbf")->Check()) {
      problems.push_back(std::string(suffix) + ": " + problem);
    }
  }
  return problems;
}

// Only the ts and an tables are captured, keyed by their full .dbf path.
std::map<std::string, std::vector<Fields>> RecordsOf(CODE4& c4, const std::vector<std::string>& clientFiles) {
  std::map<std::string, std::vector<Fields>> records;
  for (const std::string& base : clientFiles) {
    for (const char* suffix : {"ts", "an"}) records[base + suffix + ".dbf"] = AllRecords(c4, base + suffix + ".dbf");
  }
  return records;
}

void ExpectIntactAfterFailure(CODE4& c4, const std::string& folder, const std::map<std::string, std::string>& before,
                              const std::vector<std::string>& clientFiles,
                              const std::map<std::string, std::vector<Fields>>& recordsBefore) {
  // A table's commit journal (`.dbj`) stays beside a table once it was
  // committed to (docs/xbase.md); every other file must be as it was.
  const auto isJournal = [](const std::string& name) { return name.size() > 4 && name.ends_with(".dbj"); };
  // Journals are left out on both sides, so a journal made by the failed run does not count as a
  // leftover. Names come from ordered maps, so the two lists compare in order; only names are
  // compared here, not bytes.
  std::vector<std::string> namesBefore, namesAfter;
  for (const auto& [name, bytes] : before)
    if (!isJournal(name)) namesBefore.push_back(name);
  for (const auto& [name, bytes] : Snapshot(folder))
    if (!isJournal(name)) namesAfter.push_back(name);
  EXPECT_EQ(namesAfter, namesBefore) << "files left behind or lost";
  for (const std::string& base : clientFiles) EXPECT_EQ(CheckClientFile(base), std::vector<std::string>{}) << base;
  // Only checks that every guid present before is still there; records added or changed since are
  // not reported.
  for (const auto& [table, records] : recordsBefore) {
    std::vector<std::string> guids;
    for (const Fields& record : AllRecords(c4, table)) guids.push_back(record.at("kxguid"));
    for (const Fields& record : records) {
      EXPECT_NE(std::find(guids.begin(), guids.end(), record.at("kxguid")), guids.end())
          << table << ": " << record.at("kxguid") << " is gone";
    }
  }
}

}  // namespace sync_test

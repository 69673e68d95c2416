#pragma once
// Generated issues shaped like the client file's issue table, the same rows
// for every side of a comparison: the engine's table and an SQLite table.
//
// Rows are a pure function of their number, so any side can be rebuilt or
// checked without keeping the rows in memory.

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/codebase/codebase.h"

namespace bench {

struct IssueRow {
  std::string kxguid;  // 22 characters, random order
  std::string fileid, docid, objectid, objecttype, field, type, id, subject;
  std::string desc, resolution;  // memo texts; resolution is often empty
  std::string priority, createdby, assignedto;
  std::string createdon, modifiedon, kxdated, kxdater, starton, dueon;
  std::string status;  // "O", "I" or "C"
  int percent = 0;
  bool roll = false, archive = false, cleared = false;
};

// Row `n` (0-based). Its `id` is n + 1 in decimal.
IssueRow MakeIssue(std::uint64_t n);

// The 22-character identifier of row `n`, without building the row.
std::string IssueGuid(std::uint64_t n);

// The assignee most filters in the benchmarks ask for.
inline constexpr const char* kFilterAssignee = "USER07";

// The engine side: field handles of an open issue table, looked up once.
class IssueFields {
 public:
  explicit IssueFields(DATA4* table);
  // Appends the row as one new record; false (with the engine's error) on failure.
  bool Append(const IssueRow& row);
  // Writes the row's values into the current record (write-through).
  void Assign(const IssueRow& row);

 private:
  DATA4* table_;
  std::vector<FIELD4*> fields_;  // in the order of kIssueColumns
};

// The issue table's fields with a third tag (docid) beside T1 (kxguid) and
// T14 (id); the engine's table for the append and filter comparisons.
std::vector<xbase::FieldDef> IssueFieldDefs();
std::vector<xbase::TagDef> IssueTagDefs(bool withDocumentTag);

// Creates `path` (.dbf) with `count` generated rows and closes it; throws
// std::runtime_error with the engine's text on failure.
void CreateIssueTable(CODE4& c4, const std::string& path, std::uint64_t count, bool withDocumentTag);

}  // namespace bench

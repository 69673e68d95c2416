/*
 * Implements each papyrel-dbf command on top of the CodeBase-style calls. A command opens the
 * table through an Open holder, runs its calls, and turns the environment's error code and text
 * into one line on standard error via Fail. Info, Dump and Check also open the same file through
 * xbase::Table for the header, the unusable tags, the open warnings and the check. Repair goes
 * straight to RepairTable without the holder. Success returns 0 and the result goes to the given
 * stream.
 */
#include "xbase/cli/commands.h"

#include <json/json.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "platform/csv_text.h"
#include "xbase/base/error.h"
#include "xbase/codebase/codebase.h"
#include "xbase/format/dbf_field.h"
#include "xbase/table/table.h"
#include "xbase/table/table_repair.h"

namespace dbfcli {
namespace {

// Flattens line breaks to spaces so every error is the single standard-error line the commands
// promise. Returns 1 so that callers can return Fail(...) directly as the exit status.
int Fail(const std::string& text) {
  std::string line = text;
  for (auto& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::cerr << "papyrel-dbf: " << line << '\n';
  return 1;
}

// What a lenient open noted, on standard error (the records still go out).
void Warn(const xbase::Table& table) {
  for (const auto& w : table.OpenWarnings()) std::cerr << "papyrel-dbf: warning: " << w << '\n';
}

// A table opened for one command, closed with its environment.
struct Open {
  CODE4 c4;
  DATA4* d4 = nullptr;
  explicit Open(const std::string& file) { d4 = d4open(&c4, file.c_str()); }
  // Reads both the handle and the environment's code, since d4open reports its failure through
  // c4.errorCode.
  bool Failed() const { return d4 == nullptr || c4.errorCode < 0; }
  // Falls back to a fixed text so the error line is never empty.
  std::string Error() const { return c4.errorText.empty() ? "unknown error" : c4.errorText; }
};

// Drops trailing spaces and NULs, then leading spaces: two spaces, AB, a space and a NUL give AB,
// and an all-blank field gives an empty string.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  std::size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : s.substr(start);
}

// NULL fields and blank numeric, logical, date and datetime fields become JSON null. Numbers
// become doubles and dates stay text. Character fields keep leading spaces but lose trailing ones.
Json::Value JsonField(FIELD4* f) {
  if (f4null(f)) return Json::Value();
  std::string text = Trimmed(f4str(f));
  switch (f4type(f)) {
    case 'N': case 'F': case 'I': case 'B': case 'Y':
      if (text.empty()) return Json::Value();
      return Json::Value(f4double(f));
    case 'L':
      // A byte that is no logical value reads as NULL, as '?' does.
      if (text.empty() || !xbase::IsLogicalByte(text[0]) || text[0] == '?') return Json::Value();
      return Json::Value(f4true(f) != 0);
    case 'D': case 'T':
      if (text.empty()) return Json::Value();
      return Json::Value(text);
    case 'C':
      // f4trmstr strips only the right end, unlike Trimmed.
      return Json::Value(f4trmstr(f));
    default:
      // Any other type goes out as the field's raw text, untrimmed.
      return Json::Value(f4str(f));
  }
}

}  // namespace

int Info(const std::string& file, std::ostream& out) {
  Open t(file);
  if (t.Failed()) return Fail(t.Error());
  // A second open through xbase::Table supplies the header version, record length, unusable tags
  // and open warnings.
  auto shared = xbase::Table::Open(d4file_name(t.d4));
  char version[8];
  // Formats the version byte as two hex digits, e.g. 3 prints as 0x03 and 245 as 0xF5; eight bytes
  // hold the four characters and the terminator.
  std::snprintf(version, sizeof version, "0x%02X", shared->Header().version);
  out << "table: " << d4file_name(t.d4) << "\n"
      << "version: " << version << "\n"
      << "records: " << d4reccount(t.d4) << "\n"
      << "code page: " << d4code_page(t.d4) << "\n"
      << "record length: " << shared->Header().recordLength << "\n"
      << "fields:\n";
  for (int j = 1; j <= d4num_fields(t.d4); ++j) {
    FIELD4* f = d4field_j(t.d4, j);
    out << "  " << f4name(f) << " " << f4type(f) << " " << f4len(f);
    if (f4decimals(f)) out << "," << f4decimals(f);
    out << "\n";
  }
  const auto& unusable = shared->UnusableTags();
  // Prints none on the same line only when there is neither a usable nor an unusable tag;
  // otherwise the tags follow one per line.
  out << "tags:" << (d4tag_next(t.d4, nullptr) || !unusable.empty() ? "\n" : " none\n");
  for (TAG4* tag = d4tag_next(t.d4, nullptr); tag; tag = d4tag_next(t.d4, tag)) {
    out << "  " << t4alias(tag) << ": " << t4expr(tag);
    if (*t4filter(tag)) out << " FOR " << t4filter(tag);
    if (t4unique(tag)) out << " UNIQUE";
    if (t4descending(tag)) out << " DESCENDING";
    if (tag == d4tag_default(t.d4)) out << " (default)";
    out << "\n";
  }
  // Unusable tags come after the usable ones, each with the reason it could not be used.
  for (const auto& tag : unusable) out << "  " << tag.name << ": " << tag.expression << " (unusable: " << tag.reason << ")\n";
  const auto& warnings = shared->OpenWarnings();
  if (!warnings.empty()) {
    out << "read only: yes\nwarnings:\n";
    for (const auto& w : warnings) out << "  " << w << "\n";
  }
  return 0;
}

int Dump(const std::string& file, const std::string& tagName, const std::string& filter, const std::string& format,
         std::ostream& out) {
  Open t(file);
  if (t.Failed()) return Fail(t.Error());
  // Warnings go to standard error before any record is written, so they never mix into the CSV or
  // JSON on out.
  Warn(*xbase::Table::Open(d4file_name(t.d4)));
  TAG4* tag = nullptr;
  if (!tagName.empty()) {
    tag = d4tag(t.d4, tagName.c_str());
    if (!tag) return Fail("the table has no tag " + tagName);
  }
  // An empty --tag leaves tag null, which deselects the default tag chosen when the table was
  // opened.
  d4tag_select(t.d4, tag);
  X4FILTER x;
  // x4includeDeleted keeps deleted records in the walk, which is why each row carries _deleted.
  if (x4init_info(&x, t.d4, filter.c_str(), x4includeDeleted) != 0) return Fail(t.Error());
  int fields = d4num_fields(t.d4);
  Json::Value rows(Json::arrayValue);
  if (format == "csv") {
    // The CSV header names the two fixed columns and then each field, each name passed through
    // CsvCell.
    out << "_recno,_deleted";
    for (int j = 1; j <= fields; ++j) out << "," << platform::CsvCell(f4name(d4field_j(t.d4, j)));
    out << "\n";
  }
  int r = x4top(&x);
  // Ends at the first result other than r4success. Each record is written to CSV at once, while
  // JSON rows are collected and written after the loop.
  for (; r == r4success; r = x4skip(&x, 1)) {
    if (format == "csv") {
      out << d4recno(t.d4) << "," << (d4deleted(t.d4) ? "*" : "");
      for (int j = 1; j <= fields; ++j) out << "," << platform::CsvCell(Trimmed(f4str(d4field_j(t.d4, j))));
      out << "\n";
    } else {
      Json::Value row(Json::objectValue);
      row["_recno"] = static_cast<Json::Int64>(d4recno(t.d4));
      row["_deleted"] = d4deleted(t.d4) != 0;
      for (int j = 1; j <= fields; ++j) row[f4name(d4field_j(t.d4, j))] = JsonField(d4field_j(t.d4, j));
      rows.append(row);
    }
    // Field reads report through the environment rather than through r, so the error is checked
    // after every record.
    if (t.c4.errorCode < 0) return Fail(t.Error());
  }
  // A negative r is a failed move. On an error, CSV rows already written stay on out but no JSON
  // is written.
  if (r < 0 || t.c4.errorCode < 0) return Fail(t.Error());
  if (format == "json") {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    out << Json::writeString(builder, rows) << "\n";
  }
  return 0;
}

int Check(const std::string& file, std::ostream& out) {
  Open t(file);
  if (t.Failed()) return Fail(t.Error());
  std::vector<std::string> problems;
  try {
    auto table = xbase::Table::Open(d4file_name(t.d4));
    xbase::Table::ReadScope scope(*table);  // what other processes committed, nothing half-written
    problems = table->Check();
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  if (problems.empty()) {
    out << d4file_name(t.d4) << ": ok (" << d4reccount(t.d4) << " records)\n";
    return 0;
  }
  // Each problem is its own line on standard error, and any problem makes the status 1.
  for (const auto& p : problems) std::cerr << "papyrel-dbf: " << p << '\n';
  return 1;
}

int Reindex(const std::string& file, std::ostream& out) {
  Open t(file);
  if (t.Failed()) return Fail(t.Error());
  if (d4reindex(t.d4) != 0) return Fail(t.Error());
  out << d4file_name(t.d4) << ": reindexed\n";
  return 0;
}

int Repair(const std::string& file, std::ostream& out) {
  xbase::RepairResult result;
  try {
    result = xbase::RepairTable(file);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  out << file << ": " << (result.changes.empty() ? "nothing to repair" : "repaired") << "\n";
  for (const auto& c : result.changes) out << "  " << c << "\n";
  for (const auto& c : result.copies) out << "  copy of the file as it was: " << c << "\n";
  for (const auto& p : result.problems) std::cerr << "papyrel-dbf: " << p << '\n';
  // The status is 1 when the repair leaves problems, even after its changes and copies have been
  // listed.
  return result.problems.empty() ? 0 : 1;
}

int Pack(const std::string& file, std::ostream& out) {
  Open t(file);
  if (t.Failed()) return Fail(t.Error());
  // The count before the pack minus the count after gives the removed records: 10 before and 7
  // after prints 3 removed, 7 left.
  long before = d4reccount(t.d4);
  if (d4pack(t.d4) != 0) return Fail(t.Error());
  out << d4file_name(t.d4) << ": " << before - d4reccount(t.d4) << " deleted records removed, "
      << d4reccount(t.d4) << " left\n";
  return 0;
}

int Eval(const std::string& file, const std::string& expression, long recno, std::ostream& out) {
  Open t(file);
  if (t.Failed()) return Fail(t.Error());
  // Positions on the record first, because the expression is evaluated against the current record.
  if (d4go(t.d4, recno) != r4success) return Fail(t.Error());
  EXPR4* e = expr4parse(t.d4, expression.c_str());
  if (!e) return Fail(t.Error());
  std::string value = expr4str(e);
  // Frees the expression before the error check, so it is released on both paths.
  expr4free(e);
  if (t.c4.errorCode < 0) return Fail(t.Error());
  out << value << "\n";
  return 0;
}

}  // namespace dbfcli

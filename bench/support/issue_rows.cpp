/*
 * Generates issue rows deterministically from their row number and writes them into engine tables.
 * Mix scrambles the number, and separate bit slices of the result choose each column, so the same
 * number always yields the same row on the engine and SQLite sides. IssueFields looks up the 27
 * field handles once, and Append fills one new record from a row. CreateIssueTable chains
 * creation, generation and appending for a whole table.
 */
#include "bench/support/issue_rows.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "store/client_file_schema.h"

namespace bench {
namespace {

// Deterministic bit scramble: nearby inputs give unrelated outputs, so consecutive rows get
// unrelated guids and column choices.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

// The seconds MakeIssue passes stay below 214 days (200 days of creation plus the 14-day due
// offset), so the 365-day wrap never applies to them.
std::string Stamp(std::uint64_t seconds) {
  // Seconds from 2024-01-01 00:00:00, kept within one year so that days stay valid.
  const std::uint64_t day = (seconds / 86400) % 365;
  // Months are subtracted whole, with February counted as 29 days. For example, seconds 90000 is
  // day 1, which gives the first month, day 2, 01:00:00. Day 31 leaves rest 0 after the first
  // month, which gives day 1 of the second month.
  static constexpr std::array<int, 12> kDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  std::uint64_t rest = day;
  while (rest >= static_cast<std::uint64_t>(kDays[static_cast<std::size_t>(month)])) {
    rest -= static_cast<std::uint64_t>(kDays[static_cast<std::size_t>(month)]);
    ++month;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "2024-%02d-%02d %02d:%02d:%02d", month + 1, static_cast<int>(rest) + 1,
                static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  return buffer;
}

// Column order of IssueFields.
constexpr std::array<const char*, 27> kIssueColumns{
    "kxguid",   "fileid",     "docid",     "objectid",  "objecttype", "field",    "type",
    "id",       "subject",    "desc",      "resolution", "priority",  "createdby", "assignedto",
    "createdon", "modifiedon", "kxdated",  "kxdater",   "starton",    "dueon",    "status",
    "percent",  "roll",       "archive",   "cleared",   "clearedon",  "clearedby"};

}  // namespace

// Two scrambled values come from inputs 2n+1 and 2n+2, which differ for every n, and each supplies
// 11 six-bit characters. Since 11 x 6 = 66 bits exceeds 64, the last character of each half draws
// on only 4 bits and falls among the first 16 alphabet letters.
std::string IssueGuid(std::uint64_t n) {
  std::uint64_t a = Mix(n * 2 + 1), b = Mix(n * 2 + 2);
  std::string out(22, 'A');
  for (int i = 0; i < 11; ++i) {
    out[static_cast<std::size_t>(i)] = kBase64[a & 63];
    out[static_cast<std::size_t>(i + 11)] = kBase64[b & 63];
    a >>= 6;
    b >>= 6;
  }
  return out;
}

IssueRow MakeIssue(std::uint64_t n) {
  // One scramble per row drives every random choice, with each column reading its own shifted
  // slice of h.
  const std::uint64_t h = Mix(n ^ 0x5EEDULL);
  IssueRow r;
  r.kxguid = IssueGuid(n);
  r.fileid = "C:\\Clients\\Harbour Trading\\2024\\Year end";
  // Only 200 distinct documents, drawn from guid numbers at 10^9 and above, which row numbers
  // below 10^9 never reach.
  r.docid = IssueGuid(1'000'000'000ULL + h % 200);
  r.objectid = "OBJ-" + std::to_string(h % 1000);
  r.objecttype = (h & 1) ? "DOC" : "TB";
  r.field = (h & 2) ? "amount" : "";
  r.type = std::to_string(1 + (h >> 3) % 9);
  r.id = std::to_string(n + 1);
  r.subject = "Review of account " + std::to_string(h % 5000) + ": supporting schedule needs agreement to ledger";
  r.desc = "Please check the balance against the confirmation received from the bank and note any differences "
           "in the working paper " + std::to_string(n) + ".";
  // The same test sets kxdater below, so the rows with a resolution are exactly those with a
  // second date.
  if ((h >> 8) % 3 == 0) r.resolution = "Agreed to the confirmation; no adjustment needed.";
  r.priority = std::to_string(1 + (h >> 10) % 3);
  r.createdby = "USER" + std::to_string(10 + (h >> 12) % 8);
  char assignee[16];
  // USER00 to USER19, so the benchmarks' USER07 is one of 20 assignees.
  std::snprintf(assignee, sizeof assignee, "USER%02d", static_cast<int>((h >> 16) % 20));
  r.assignedto = assignee;
  // Creation times fall within the first 200 days; starton truncates to the start of that day and
  // dueon adds 14 days.
  const std::uint64_t created = (h >> 20) % (200ULL * 86400);
  r.createdon = Stamp(created);
  r.modifiedon = Stamp(created + 3600);
  r.kxdated = Stamp(created + 60);
  r.kxdater = ((h >> 8) % 3 == 0) ? Stamp(created + 7200) : "";
  r.starton = Stamp(created - created % 86400);
  r.dueon = Stamp(created - created % 86400 + 14 * 86400);
  const std::uint64_t s = (h >> 40) % 10;
  // Slice values 0-4 give "O", 5-6 give "I" and 7-9 give "C". Closed issues are always 100
  // percent; others are a multiple of 10 below 100.
  r.status = s < 5 ? "O" : (s < 7 ? "I" : "C");
  r.percent = r.status == "C" ? 100 : static_cast<int>((h >> 44) % 10) * 10;
  r.roll = (h >> 50) & 1;
  r.archive = false;
  r.cleared = (h >> 52) % 5 == 0;
  return r;
}

// Throws if any of the 27 names is missing, so a schema change fails at construction rather than
// during appends.
IssueFields::IssueFields(DATA4* table) : table_(table) {
  for (const char* name : kIssueColumns) {
    FIELD4* f = d4field(table, name);
    if (!f) throw std::runtime_error(std::string("the issue table has no field ") + name);
    fields_.push_back(f);
  }
}

void IssueFields::Assign(const IssueRow& r) {
  // The 21 text members are listed in kIssueColumns order, and the six other columns follow after
  // the loop, so both lists must change together.
  const std::string* texts[] = {&r.kxguid,   &r.fileid,     &r.docid,     &r.objectid,  &r.objecttype,
                                &r.field,    &r.type,       &r.id,        &r.subject,   &r.desc,
                                &r.resolution, &r.priority, &r.createdby, &r.assignedto, &r.createdon,
                                &r.modifiedon, &r.kxdated,  &r.kxdater,   &r.starton,   &r.dueon,
                                &r.status};
  std::size_t i = 0;
  for (const std::string* text : texts) {
    // Empty text is skipped for non-memo fields, which keep the blank value d4blank wrote; memo
    // fields are assigned even when empty.
    if (!text->empty() || f4type(fields_[i]) == 'M') f4assign(fields_[i], *text);
    ++i;
  }
  f4assign_long(fields_[i++], r.percent);
  f4assign(fields_[i++], r.roll ? "T" : "F");
  f4assign(fields_[i++], r.archive ? "T" : "F");
  f4assign(fields_[i++], r.cleared ? "T" : "F");
  // clearedon and clearedby copy modifiedon and createdby only for cleared rows, and receive empty
  // text otherwise.
  f4assign(fields_[i++], r.cleared ? r.modifiedon : std::string());
  f4assign(fields_[i++], r.cleared ? r.createdby : std::string());
}

bool IssueFields::Append(const IssueRow& row) {
  // The steps must run in order: start the append, blank the new record so unassigned fields are
  // empty, fill it, then commit with d4append.
  if (d4append_start(table_) < 0) return false;
  d4blank(table_);
  Assign(row);
  return d4append(table_) >= 0;
}

std::vector<xbase::FieldDef> IssueFieldDefs() { return app::ClientFileTable("ts").fields; }

std::vector<xbase::TagDef> IssueTagDefs(bool withDocumentTag) {
  std::vector<xbase::TagDef> tags = app::ClientFileTable("ts").tags;
  if (withDocumentTag) tags.push_back({"T3", "docid", "", false, false});
  return tags;
}

void CreateIssueTable(CODE4& c4, const std::string& path, std::uint64_t count, bool withDocumentTag) {
  DATA4* table = d4create(&c4, path.c_str(), IssueFieldDefs(), IssueTagDefs(withDocumentTag));
  if (!table) throw std::runtime_error("cannot create " + path + ": " + c4.errorText);
  IssueFields fields(table);
  for (std::uint64_t n = 0; n < count; ++n) {
    if (!fields.Append(MakeIssue(n))) {
      // The text is copied before the table is closed, so the exception reports the failure of the
      // append.
      std::string why = c4.errorText;
      d4close(table);
      throw std::runtime_error("cannot append to " + path + ": " + why);
    }
  }
  d4close(table);
}

}  // namespace bench

/*
 * Builds the short texts that reports show for an issue's fields. GetIssueFieldDisplayValue reads
 * one field of the current issue record. It turns codes, user ids, document ids and GMT date-times
 * into readable text through the issue code, document and date helpers, and passes every result
 * through CutDisplayValue last. GetDocumentDisplayText borrows the documents rowset: it swaps in
 * its own filter, moves the cursor to the first match, then puts the caller's filter back.
 */
#include "store/field_display.h"


#include "platform/ascii_case.h"
#include "store/codebase_rowset.h"
#include "store/issue_codes.h"
#include "store/issue_dates.h"
#include "store/rich_text.h"
#include "store/text_trim.h"
#include "xbase/base/error.h"
#include "xbase/expr/expression.h"

namespace {

std::string Trimmed(std::string_view s) { return std::string(text::Trim(s)); }

std::string Lower(std::string_view s) { return platform::ToLowerAscii(s); }

}  // namespace

std::string GetDocumentDisplayText(CodeBaseRowset::Rowset& documents, const std::string& documentId) {
  std::string filter;
  // Quoting can throw for an id it cannot quote; the rowset's filter is then never touched.
  try {
    filter = "kxguid=" + xbase::QuoteString(documentId) + " & prg='ac'";
  } catch (const xbase::Error&) {
    return {};
  }
  const std::string previous = documents.GetFilter();
  std::string text;
  try {
    documents.SetFilter(filter);
    documents.MoveFirst();
    if (!documents.IsEOF()) {
      // When schedule is empty, the trim drops the joining blank and leaves only the description.
      text = Trimmed(documents.GetValue("schedule", true).ToString() + " " +
                     documents.GetValue("sch_desc", true).ToString());
    }
  } catch (const CDBException&) {
    text.clear();
  }
  // Reached both after success and after a caught engine error, so both paths put the caller's
  // filter back.
  documents.SetFilter(previous);
  return text;
}

std::string CutDisplayValue(std::string text) {
  // Count characters, not UTF-8 bytes, and never cut inside one.
  std::size_t characters = 0;
  std::size_t cutAt = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) are skipped, so only the first byte of each character is
    // counted. cutAt is the byte where the 48th character starts: 60 ASCII characters give cutAt
    // 47, so the result is 47 characters and " ...".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == 47) cutAt = i;
    ++characters;
  }
  if (characters <= 50) return text;
  text.resize(cutAt);
  return text + " ...";
}

std::string GetIssueFieldDisplayValue(CodeBaseRowset::Rowset& issues, CodeBaseRowset::Rowset* documents,
                                      std::string_view fieldName) {
  const char type = issues.GetXBaseFieldType(fieldName);
  if (type == '\0') return {};
  std::string text;
  if (type == 'L') {
    text = issues.GetValue(fieldName).ToInteger() != 0 ? "True" : "False";
  } else {
    text = issues.GetValue(fieldName).ToString();
    if (type == 'M') RtfToPlainText(text);
    text = Trimmed(text);
  }

  // Lower-cased so that the comparisons below match a field name given in any case.
  const std::string name = Lower(fieldName);
  if (name == "assignedto") {
    std::string storedId;
    std::string userName;
    GetUserFullName(text, storedId, userName);
    text = userName;
  } else if (name == "status") {
    text = GetStatusStringFromStatusCode(text);
  } else if (name == "priority") {
    text = GetPriorityStringFromPriorityCode(text);
  } else if (name == "type") {
    text = GetTypeStringFromTypeCode(text);
  } else if (name == "docid" && !text.empty()) {
    text = documents ? GetDocumentDisplayText(*documents, text) : std::string();
  } else if (name == "reminder" || name == "completeon" || name == "clearedon" || name == "createdon" ||
             name == "modifiedon") {
    // Date-times are stored in GMT and shown in local time, in the user's form.
    text = GMTDateTimeToSystemRegionLocaleDateTime(StoredTextToGmtDateTime(text), 1, 1);
  }
  return CutDisplayValue(std::move(text));
}

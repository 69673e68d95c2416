#include "window/issue_text.h"

#include <cmath>

#include "host/main_frame.h"
#include "platform/date_time.h"
#include "platform/variant.h"
#include "store/issue_codes.h"
#include "store/issue_dates.h"
#include "store/rich_text.h"
#include "users/user_text.h"

namespace {

// The last day count a date can have (31 December 9999, 23:59:59).
constexpr double kLastDate = 2958465.99999;

constexpr std::string_view kClientFileLabel = "Client File: ";
constexpr std::string_view kYearEndLabel = "Year End: ";
constexpr std::string_view kLineEnd = "\r\n";
constexpr const char* kTrueText = "TRUE";
constexpr const char* kFalseText = "False";

// How a column's value becomes the text of its line.
enum class Shown {
  Text,       // the text, trailing blanks removed
  Memo,       // rich text as plain text
  Type,       // the issue type's name
  Priority,   // the priority's name
  Status,     // the status's name
  User,       // the user's full name
  Document,   // the document column's text
  Stamp,      // GMT date-time, shown in local time with the time
  Date,       // date as stored, without the time
  Logical,    // "TRUE" / "False", only for a logical value
  Number,     // the number
};

struct IssueLine {
  const char* key;
  const char* label;
  Shown shown;
};

// The lines of an issue, in order, each with its label.
constexpr IssueLine kIssueLines[] = {
    {"id", "Issue Number", Shown::Text},
    {"docid", "Document", Shown::Document},
    {"type", "Type", Shown::Type},
    {"subject", "Subject", Shown::Text},
    {"desc", "Description", Shown::Memo},
    {"resolution", "Resolution", Shown::Memo},
    {"priority", "Priority", Shown::Priority},
    {"createdby", "Created By", Shown::User},
    {"assignedto", "Assigned To", Shown::User},
    {"createdon", "Created On", Shown::Stamp},
    {"modifiedon", "Modified On", Shown::Stamp},
    {"starton", "Start On", Shown::Date},
    {"dueon", "Due On", Shown::Date},
    {"reminder", "Reminder", Shown::Date},
    {"completeon", "Completed On", Shown::Stamp},
    {"clearedon", "Cleared On", Shown::Stamp},
    {"roll", "Roll Forward", Shown::Logical},
    {"archive", "Retain on Cleanup", Shown::Logical},
    {"status", "Status", Shown::Status},
    {"percent", "Percent Complete", Shown::Number},
    {"cleared", "Cleared", Shown::Logical},
};

// Plain text of a memo with its line ends as "\r\n", like the rest of the
// issue text; the line ends after the last paragraph are dropped.
std::string MemoText(std::string text) {
  RtfToPlainText(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += kLineEnd;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += kLineEnd;
    } else {
      out += text[i];
    }
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

double GmtDayCount(const VariantVariable::Variable& value) {
  if (value.Type() == platform::VT_DATE) return value.ToDouble();
  return StoredTextToGmtDateTime(value.ToString());
}

std::string ValueText(const CurrentIssueRow& row, const IssueLine& line) {
  const VariantVariable::Variable value = row.GetValue(line.key);
  switch (line.shown) {
    case Shown::Text: return user_text::TrimRight(value.ToString());
    case Shown::Memo: return MemoText(value.ToString());
    case Shown::Type: return GetTypeStringFromTypeCode(user_text::Trim(value.ToString()));
    case Shown::Priority: return GetPriorityStringFromPriorityCode(user_text::Trim(value.ToString()));
    case Shown::Status: return GetStatusStringFromStatusCode(user_text::Trim(value.ToString()));
    case Shown::User: {
      const std::string id = user_text::Trim(value.ToString());
      if (id.empty()) return {};
      std::string storedId;
      std::string name;
      GetUserFullName(id, storedId, name);
      return name;
    }
    case Shown::Document: return row.GetDocumentText();
    case Shown::Stamp: return GMTDateTimeToSystemRegionLocaleDateTime(GmtDayCount(value), 1, 1);
    case Shown::Date: return GMTDateTimeToSystemRegionLocaleDateTime(GmtDayCount(value), 0, 0);
    case Shown::Logical:
      if (value.Type() != platform::VT_BOOL) return {};
      return value.ToInteger() != 0 ? kTrueText : kFalseText;
    case Shown::Number:
      if (value.IsNumeric()) return platform::FormatNumber(value.ToDouble());
      return user_text::Trim(value.ToString());
  }
  return {};
}

}  // namespace

std::string YearEndText(std::optional<double> yearEnd) {
  if (!yearEnd) return {};
  const double day = *yearEnd;
  if (!std::isfinite(day) || day > kLastDate) return std::string(kInvalidDateTimeText);
  const bool hasTime = day != std::floor(day);
  std::string text = platform::KXFormatDateTime(day, hasTime ? 0 : 2);
  if (text.empty()) text = platform::DateTimeToStringA(day, hasTime ? 0 : 1);
  if (text.empty()) text = kInvalidDateTimeText;
  return text;
}

std::string GetIssueText(const CurrentIssueRow& row, std::string_view clientName) {
  std::optional<double> yearEnd;
  if (host::CProcessDockFrame* frame = host::GetHostFrame()) yearEnd = frame->GetYearEnd();

  std::string text;
  text += kIssueTextSeparator;
  text.append(kClientFileLabel).append(clientName).append(kLineEnd);
  text.append(kYearEndLabel).append(YearEndText(yearEnd)).append(kLineEnd);
  text += kIssueTextSeparator;
  for (const IssueLine& line : kIssueLines) {
    if (!row.HasColumn(line.key)) continue;
    const std::string value = ValueText(row, line);
    if (value.empty()) continue;
    text.append(line.label).append(": ").append(value).append(kLineEnd);
  }
  text += kIssueTextSeparator;
  return text;
}

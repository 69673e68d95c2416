/*
 * Tests GetIssueText, which renders an issue row as "Label: value" lines ending in "\r\n" between
 * separator lines, and YearEndText, which formats the host frame's year end. Each test fills a
 * FakeIssueRow and, where names, types or a year end are needed, a FakeFrame installed with
 * ScopedMainWindow. Expected dates are built with the same platform conversion helpers, so the
 * results follow the machine's time zone and locale rather than fixed strings. Rich-text fields
 * are compared against plain-text fixture files.
 */
#include "window/issue_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "host/settings_collection.h"
#include "platform/date_time.h"
#include "store/issue_codes.h"
#include "store/issue_dates.h"
#include "tests/support/fake_frame.h"
#include "tests/window/fake_issue_row.h"

namespace {

using testing_support::FakeFrame;
using testing_support::ScopedMainWindow;
using window_test::FakeIssueRow;

// One separator opens the text, one closes the client block and one ends the issue block.
const std::string kSeparator = "------------------\r\n";

// Read in binary so the fixture's bytes and line ends reach the test unchanged.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(PAPYREL_FIXTURES) + "/rtf/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "\n" line ends as "\r\n", without the last ones.
std::string CrLf(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // For example, "a\nb\n\n" loses both trailing "\n" and becomes "a\r\nb".
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Adds an id/name pair under tasks/types in the frame's shared settings. The test adds "RN" but
// the row holds "rn" and still expects "Review Note", so the type lookup ignores case.
void AddType(FakeFrame& frame, const char* id, const char* name) {
  host::CXMLValueCollection types;
  types.SetDocument(frame.shared);
  const std::string element = types.GetUniqueArrayElement("tasks/types", -1);
  types.SetValue(element + "/id", id);
  types.SetValue(element + "/name", name);
}

// Shows which values are left out and how the rest are reworded. Trailing spaces in the id are
// cut. Empty resolution and dates give no line. Priority "0" reads High, "jdoe" becomes its
// display name, status "c" reads Completed and 75.0 reads 75. A true roll prints "TRUE", while a
// false archive prints "False".
TEST(IssueTextTest, EveryLineInOrderWithNamesAndLocalDates) {
  FakeFrame frame;
  frame.yearEnd = platform::OleFromYmdHms(2026, 12, 31);
  frame.displayNames = {{"jdoe", "John Doe"}};
  AddType(frame, "RN", "Review Note");
  ScopedMainWindow main(&frame);

  FakeIssueRow row;
  row.documentText = "E5 Accounts payable";
  row.Set("id", "A-12      ").Set("docid", "HQy6B-glUJMIde6u55jF0T").Set("type", "rn").Set("subject", "Reconcile")
      .Set("desc", "Line one\nLine two\n").Set("resolution", "").Set("priority", "0").Set("createdby", "jdoe")
      .Set("assignedto", kEveryoneUserId).Set("createdon", "2026-11-02 14:30:00")
      .Set("modifiedon", "2026-11-03 08:00:00").Set("starton", "2026-11-01").Set("dueon", "").Set("reminder", "")
      .Set("completeon", "").Set("clearedon", "").Set("roll", true).Set("archive", false).Set("status", "c")
      .Set("percent", 75.0).Set("cleared", false);

  // Stored times are GMT; the 1,1 arguments give a local date with time, while the start date
  // below uses 0,0 for a date alone.
  auto stamp = [](const char* stored) {
    return GMTDateTimeToSystemRegionLocaleDateTime(platform::StringToDateTimeA(stored, 0), 1, 1);
  };
  const std::string expected =
      kSeparator + "Client File: Acme Ltd\r\n" + "Year End: " + platform::KXFormatDateTime(*frame.yearEnd, 2) +
      "\r\n" + kSeparator + "Issue Number: A-12\r\n" + "Document: E5 Accounts payable\r\n" +
      "Type: Review Note\r\n" + "Subject: Reconcile\r\n" + "Description: Line one\r\nLine two\r\n" +
      "Priority: High\r\n" + "Created By: John Doe\r\n" + "Assigned To: Everyone\r\n" +
      "Created On: " + stamp("2026-11-02 14:30:00") + "\r\n" + "Modified On: " + stamp("2026-11-03 08:00:00") +
      "\r\n" + "Start On: " +
      GMTDateTimeToSystemRegionLocaleDateTime(platform::StringToDateTimeA("2026-11-01", 0), 0, 0) + "\r\n" +
      "Roll Forward: TRUE\r\n" + "Retain on Cleanup: False\r\n" + "Status: Completed\r\n" +
      "Percent Complete: 75\r\n" + "Cleared: False\r\n" + kSeparator;
  EXPECT_EQ(GetIssueText(row, "Acme Ltd"), expected);
}

// RTF in the description and resolution is reduced to plain text and placed in that order just
// before the closing separator.
TEST(IssueTextTest, RichTextDescriptionAndResolutionAppearAsPlainText) {
  FakeIssueRow row;
  row.Set("desc", Fixture("richedit-formatted.rtf")).Set("resolution", Fixture("richedit-unicode.rtf"));
  const std::string text = GetIssueText(row, "Acme");
  const std::string description = "Description: " + CrLf(Fixture("richedit-formatted.txt")) + "\r\n";
  const std::string resolution = "Resolution: " + CrLf(Fixture("richedit-unicode.txt")) + "\r\n";
  EXPECT_NE(text.find(description + resolution + kSeparator), std::string::npos) << text;
  // No RTF control word survives anywhere in the output.
  EXPECT_EQ(text.find("\\rtf"), std::string::npos);
}

// Only fields in row.columns are printed, so "desc" is skipped despite its value. A subject of
// spaces counts as empty. The string "T" in roll gives no line, while the logical true in cleared
// does.
TEST(IssueTextTest, OnlyShownColumnsWithTextAndTrueLogicals) {
  FakeIssueRow row;
  row.columns = {"id", "subject", "roll", "cleared", "status"};
  row.Set("id", "7").Set("subject", "   ").Set("desc", "not a column").Set("roll", "T").Set("cleared", true)
      .Set("status", "Q");  // an unknown status code has no text
  // Without the host frame the year end is empty, never an error.
  EXPECT_EQ(GetIssueText(row, "Acme"), kSeparator + "Client File: Acme\r\nYear End: \r\n" + kSeparator +
                                           "Issue Number: 7\r\nCleared: TRUE\r\n" + kSeparator);
}

// An absent year end gives empty text. A whole day uses format 2 and a value with a time uses
// format 0. NaN, infinity and values outside the formatted calendar give "Invalid DateTime".
TEST(IssueTextTest, YearEndText) {
  const double day = platform::OleFromYmdHms(2026, 6, 30);
  const double withTime = platform::OleFromYmdHms(2026, 6, 30, 12, 0, 0);
  struct Case { std::optional<double> yearEnd; std::string text; };
  const Case cases[] = {
      {std::nullopt, ""},
      {day, platform::KXFormatDateTime(day, 2)},
      {withTime, platform::KXFormatDateTime(withTime, 0)},
      {std::nan(""), "Invalid DateTime"},
      {HUGE_VAL, "Invalid DateTime"},
      {3e6, "Invalid DateTime"},   // past the year 9999
      {-5.0, "Invalid DateTime"},  // before the calendar the host formats
  };
  for (const Case& c : cases) {
    // -1 in the failure message marks the absent case.
    EXPECT_EQ(YearEndText(c.yearEnd), c.text) << (c.yearEnd ? *c.yearEnd : -1);
  }
  // Keeps the whole-day case from matching the empty text of the absent case.
  EXPECT_FALSE(platform::KXFormatDateTime(day, 2).empty());
}

}  // namespace

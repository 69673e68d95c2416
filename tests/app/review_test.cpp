// Search, the overview's counts and the review report, on small client files
// with known answers: the words a search finds (case, accents, phrases, rich
// text whose words are split across formatting runs, a deleted issue), the
// outstanding issues counted by assignee, type, status and age at the edges
// of each bucket, and the real command line's `search` and `report`.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "app/client_session.h"
#include "app/commands.h"
#include "app/commands_edit.h"
#include "app/commands_grid.h"
#include "app/issue_overview.h"
#include "app/issue_search.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "store/issue_record.h"
#include "tests/app/client_fixture.h"
#include "tests/app/run_program.h"
#include "tests/support/temp_dir.h"
#include "users/task_user_map.h"
#include "xbase/codebase/codebase.h"

namespace {

using app_test::RunWord;

// The acting user for every command and session in these tests; Overview also uses it as an
// assignee.
constexpr const char* kUser = "jdoe";

// A client file with the sample's users and group, and no issues yet.
class ReviewFile : public ::testing::Test {
 protected:
  // The sample is run with zero issues, so the client file holds the sample's users and group.
  // Each later Add then takes the next issue number, and the subclasses' inline comments count
  // those numbers from 1.
  void SetUp() override {
    base = app_test::MakeClientFile(dir, "", kUser);
    app::SampleCommandOptions sample{base, 0, 1, kUser};
    ASSERT_EQ(RunWord(app::SampleCommand, sample).status, 0);
  }

  // Add leaves a field's option unset when the field is empty; types is the one exception, because
  // it is always passed, so an empty types string stores no type.
  struct New {
    std::string subject;
    std::string description;
    std::string types;     // "RN,CI"; "" for none
    std::string assign;    // id or name; "" leaves the default
    std::string status;    // N I W D C
    std::string due;       // YYYY-MM-DD or ""
  };
  // NewCommand runs in this process. An ASSERT inside a void helper only returns from the helper,
  // so a failed Add still lets the calling SetUp go on to its next line.
  void Add(const New& issue) {
    app::IssueEditOptions o;
    o.base = base;
    o.user = kUser;
    o.subject = issue.subject;
    if (!issue.description.empty()) o.description = issue.description;
    o.types = issue.types;
    if (!issue.assign.empty()) o.assign = issue.assign;
    if (!issue.status.empty()) o.status = issue.status;
    if (!issue.due.empty()) o.due = issue.due;
    const auto r = RunWord(app::NewCommand, o);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The callback sets only the options to be changed; every other option stays unset, and
  // EditCommand leaves those fields as they are.
  void Edit(const std::string& number, const std::function<void(app::IssueEditOptions&)>& change) {
    app::IssueEditOptions o;
    o.base = base;
    o.user = kUser;
    o.issue = number;
    change(o);
    const auto r = RunWord(app::EditCommand, o);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Stores `text` as the issue's description as it is (rich text, say), as
  // another xBase program would.
  void StoreDescription(long record, const std::string& text) {
    std::string error;
    auto session = app::ClientSession::Open(base, kUser, error);
    ASSERT_TRUE(session) << error;
    // The record is positioned and locked before the field is written. The flush puts the change
    // on disk before the lock is released, so a session opened later reads the new description.
    DATA4* ts = session->Issues();
    ASSERT_EQ(d4go(ts, record), r4success);
    ASSERT_EQ(d4lock(ts, record), r4success);
    ASSERT_TRUE(SetIssueFieldText(ts, "desc", text));
    ASSERT_EQ(d4flush(ts), r4success);
    d4unlock(ts);
  }

  // Uses EXPECT because an ASSERT cannot return a value here; each caller must ASSERT_TRUE on the
  // pointer before using it.
  std::unique_ptr<app::ClientSession> Open() {
    std::string error;
    auto session = app::ClientSession::Open(base, kUser, error);
    EXPECT_TRUE(session) << error;
    return session;
  }

  // The "Number" column of a listing.
  static std::set<std::string> Numbers(const app::IssueListing& listing) {
    // Finds the column whose key is "id" and collects that cell from every row. If there is no
    // such column the set is empty, and the set makes the comparisons ignore row order.
    std::set<std::string> numbers;
    for (std::size_t c = 0; c < listing.keys.size(); ++c)
      if (listing.keys[c] == "id")
        for (const auto& row : listing.rows) numbers.insert(row[c].text);
    return numbers;
  }

  testing_support::TempDir dir;
  testing_support::TempDir scratch;
  std::string base;
};

// ---------------------------------------------------------------------------
// Search

class Search : public ReviewFile {
 protected:
  void SetUp() override {
    ReviewFile::SetUp();
    // Issue 1's words occur in both its subject and its description. Issue 2's description is
    // replaced below, so "bank" reaches issue 2 only through the rich text.
    Add({"Bank confirmation outstanding", "Ask the client for the bank letter.", "RN", "", "", ""});   // 1
    Add({"Inventory count", "", "CI", "", "", ""});                                                  // 2
    Add({"Bestätigung der Bank", "", "", "", "", ""});                                               // 3
    Add({"Revenue cut-off", "", "", "", "", ""});                                                    // 4
    Add({"Bank confirmation deleted", "to be deleted", "", "", "", ""});                              // 5
    Add({"Confirmation of the bank balance", "ÉTÉ façade naïve", "", "", "", ""});                     // 6
    // Rich text: "confirmation" split across two formatting runs.
    StoreDescription(2, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Waiting for the {\\b bank con}{\\i firmation} "
                        "from Nedbank.\\par}");
    // Issue 4 mentions its words only in the resolution, so the "received" case shows that the
    // resolution is searched.
    Edit("4", [](app::IssueEditOptions& o) { o.resolution = "Confirmation received, agreed."; });
    // Issue 5 is deleted after it is added; its subject and description would otherwise match
    // "bank", "confirmation" and "deleted".
    app::RowWordOptions gone{base, {"5"}, kUser, true};
    ASSERT_EQ(RunWord(app::DeleteCommand, gone).status, 0);
  }
};

TEST_F(Search, FindsTheIssuesThatHoldEveryTerm) {
  struct Case {
    const char* words;
    std::set<std::string> found;
  };
  // Issue 6 holds "bank" and "confirmation" apart and in the other order, so it matches the two
  // loose words but not the phrase. "cut-off" matches issue 4 because the query is split at the
  // hyphen just as the subject is.
  const Case cases[] = {
      {"bank", {"1", "2", "3", "6"}},                  // never the deleted 5; not "Nedbank"
      {"BANK", {"1", "2", "3", "6"}},                  // case
      {"\"bank confirmation\"", {"1", "2"}},           // a phrase, across the rich text's runs
      {"\"Bank   Confirmation\"", {"1", "2"}},
      {"confirmation bank", {"1", "2", "6"}},          // all words, any order
      {"firmation", {}},                               // a word, not a piece of one
      {"nedbank", {"2"}},
      {"bestatigung", {"3"}},                          // accents
      {"BESTÄTIGUNG", {"3"}},
      {"ete facade naive", {"6"}},
      {"received", {"4"}},                             // the resolution
      {"4", {"4"}},                                    // the number
      {"cut-off", {"4"}},                              // punctuation splits like the text
      {"deleted", {}},                                 // the deleted issue is never found
      {"bank zebra", {}},
      {"\"bank balance\"", {"6"}},
      {"\"balance bank\"", {}},                       // a phrase keeps its order
  };
  auto session = Open();
  ASSERT_TRUE(session);
  for (const Case& c : cases) {
    app::SearchRequest request;
    request.words = c.words;
    std::string error;
    // Each case opens a fresh search on the same session; the error text is only read when no
    // listing comes back.
    const auto listing = app::SearchIssues(*session, request, error);
    ASSERT_TRUE(listing) << c.words << ": " << error;
    EXPECT_EQ(Numbers(*listing), c.found) << c.words;
  }
}

TEST_F(Search, KeepsToTheViewAndRefusesEmptyWords) {
  auto session = Open();
  ASSERT_TRUE(session);
  app::SearchRequest request;
  request.words = "bank";
  // A view changes the listing's columns and grouping, but the issues found stay the same as with
  // no view.
  request.list.viewId = "type";
  std::string error;
  auto listing = app::SearchIssues(*session, request, error);
  ASSERT_TRUE(listing) << error;
  EXPECT_EQ(listing->viewId, "type");
  EXPECT_EQ(Numbers(*listing), (std::set<std::string>{"1", "2", "3", "6"}));

  // Quotes with nothing inside and punctuation yield no words at all, so the request is refused
  // instead of matching everything.
  request.words = " \"\" -- ";
  EXPECT_FALSE(app::SearchIssues(*session, request, error));
  EXPECT_THAT(error, testing::HasSubstr("nothing to search for"));
  request.words = "bank";
  request.list.viewId = "nosuchview";
  EXPECT_FALSE(app::SearchIssues(*session, request, error));
  EXPECT_THAT(error, testing::HasSubstr("no view 'nosuchview'"));
}

// The command line gives the rows `list` gives for the same issues.
TEST_F(Search, TheCommandLineGivesTheListsRows) {
  // Both runs use the real program with JSON output, so the search rows can be compared with the
  // list rows whole, field by field.
  const auto program = app_test::IssuesProgram();
  const auto found = app_test::RunProgram(program, {"search", base, "bank", "confirmation", "--user", kUser,
                                                    "--format", "json"}, scratch.path().string());
  ASSERT_EQ(found.status, 0) << found.err;
  const auto all = app_test::RunProgram(program, {"list", base, "--user", kUser, "--format", "json"},
                                        scratch.path().string());
  ASSERT_EQ(all.status, 0) << all.err;
  Json::Value foundRows, allRows;
  std::istringstream(found.out) >> foundRows;
  std::istringstream(all.out) >> allRows;
  Json::Value expected(Json::arrayValue);
  for (const Json::Value& row : allRows)
    if (row["id"].asString() == "1" || row["id"].asString() == "2" || row["id"].asString() == "6") expected.append(row);
  EXPECT_EQ(foundRows, expected);

  // The last argument is two quote characters, an empty phrase, which gives exit status 2; a
  // client file that cannot be opened gives 1.
  const auto none = app_test::RunProgram(program, {"search", base, "--user", kUser, "\"\""}, scratch.path().string());
  EXPECT_EQ(none.status, 2);
  EXPECT_THAT(none.err, testing::HasSubstr("nothing to search for"));
  const auto missing = app_test::RunProgram(program, {"search", dir.File("nothere"), "bank"}, scratch.path().string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, testing::StartsWith("papyrel-issues: "));
}

TEST(SearchText, FoldsCaseAndAccentsAndSplitsWords) {
  // Folding lowers case and drops accents; ß becomes ss and Œ becomes oe. The hyphen splits
  // "Straße-12" into two words, and digits are kept.
  EXPECT_EQ(app::SearchWords("Bestätigung, ÉTÉ; Straße-12 Œuvre Łódź"),
            (std::vector<std::string>{"bestatigung", "ete", "strasse", "12", "oeuvre", "lodz"}));
  // Greek and Cyrillic are folded the same way: accented capitals become unaccented small letters.
  EXPECT_EQ(app::SearchWords("ΆΛΦΑ Ёлка"), (std::vector<std::string>{"αλφα", "елка"}));
  // terms[0] is the single word "bank", and each quoted phrase is one term holding its own words.
  // A quote that is never closed runs to the end of the query.
  const auto query = app::ParseSearchQuery("bank \"Bank Confirmation\" \"unclosed phrase");
  ASSERT_EQ(query.terms.size(), 3u);
  EXPECT_EQ(query.terms[1], (std::vector<std::string>{"bank", "confirmation"}));
  EXPECT_EQ(query.terms[2], (std::vector<std::string>{"unclosed", "phrase"}));
  const std::string subject = "Die Bestätigung der BANK";
  // The spans are byte offsets into the original, unfolded text, given as [first, second). The
  // span of "Bestätigung" therefore covers the two bytes of ä, and the word comes back from substr
  // with its accent and case.
  const auto spans = app::MatchingSpans(subject, {"bestatigung", "bank"});
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(subject.substr(spans[0].first, spans[0].second - spans[0].first), "Bestätigung");
  EXPECT_EQ(subject.substr(spans[1].first, spans[1].second - spans[1].first), "BANK");
}

// ---------------------------------------------------------------------------
// Overview

class Overview : public ReviewFile {
 protected:
  void SetUp() override {
    ReviewFile::SetUp();
    // Today is 13 December 2026 for the ageing.
    Add({"future", "", "RN", "mvries", "N", "2026-12-14"});                          // 1: due tomorrow
    // Issue 2 carries two types, so the type counts below add up to 8 for 7 outstanding issues.
    Add({"due today", "", "RN,CI", "mvries", "I", "2026-12-13"});                   // 2: overdue by 0
    Add({"thirty", "", "CI", "~*~|10", "W", "2026-11-13"});                          // 3: 30 days
    Add({"thirty-one", "", "", KXTaskUserMap::kEveryoneId, "D", "2026-11-12"});      // 4: 31 days
    Add({"ninety", "", "CN", KXTaskUserMap::kNoneId, "N", "2026-09-14"});           // 5: 90 days
    Add({"ninety-one", "", "RN", "jdoe", "N", "2026-09-13"});                         // 6: 91 days
    Add({"no due date", "", "RN", "jdoe", "N", ""});                                  // 7
    Add({"completed", "", "RN", "mvries", "C", "2026-01-01"});                        // 8: not outstanding
    Add({"cleared", "", "CI", "mvries", "N", "2026-01-01"});                           // 9
    // Issue 9 stays not started but is cleared by this edit, and the test expects it to be left
    // out of every count.
    Edit("9", [](app::IssueEditOptions& o) { o.cleared = "yes"; });
  }

  // Keeps the bars' own order, so the comparisons also check the order in which each chart lists
  // its bars.
  static std::vector<std::pair<std::string, long>> Counts(const std::vector<app::OverviewBar>& bars) {
    std::vector<std::pair<std::string, long>> out;
    for (const auto& bar : bars) out.emplace_back(bar.label, bar.count);
    return out;
  }
  using Counted = std::vector<std::pair<std::string, long>>;
};

TEST_F(Overview, CountsTheOutstandingIssuesWithKnownAnswers) {
  // The clock is set before the session is opened and lasts to the end of the test; all the due
  // dates in the fixture sit a whole number of days from this value.
  platform::ScopedClock today(platform::OleFromYmdHms(2026, 12, 13, 12, 0, 0));
  auto session = Open();
  ASSERT_TRUE(session);
  std::string error;
  const auto overview = app::ComputeOverview(*session, app::ListRequest{}, error);
  ASSERT_TRUE(overview) << error;
  // Seven outstanding issues: 1 to 7. Issue 8 is completed and issue 9 is cleared.
  EXPECT_EQ(overview->outstanding, 7);
  EXPECT_EQ(Counts(overview->assignees), (Counted{{"John Doe", 2},
                                                  {"Mary-Ann de Vries", 2},
                                                  {"Audit Team (Group)", 1},
                                                  {"Everyone", 1},
                                                  {"None", 1}}));
  EXPECT_EQ(Counts(overview->types),
            (Counted{{"Review note", 4}, {"Client Issue", 2}, {"Considerations for next year", 1}, {"None", 1}}));
  EXPECT_EQ(Counts(overview->statuses),
            (Counted{{"Not Started", 4}, {"In Progress", 1}, {"Waiting On Someone", 1}, {"Deferred", 1}}));
  // Edges of the buckets: due 0 and 30 days ago (issues 2 and 3) count as 0-30; 31 and 90 days
  // (issues 4 and 5) count as 31-90; 91 days (issue 6) counts as over 90.
  EXPECT_EQ(Counts(overview->ageing), (Counted{{"Due in the future", 1},
                                               {"Overdue 0-30 days", 2},
                                               {"Overdue 31-90 days", 2},
                                               {"Overdue over 90 days", 1},
                                               {"No due date", 1}}));
}

TEST_F(Overview, ABarNarrowsTheViewToItsIssues) {
  platform::ScopedClock today(platform::OleFromYmdHms(2026, 12, 13, 12, 0, 0));
  auto session = Open();
  ASSERT_TRUE(session);
  struct Case {
    app::OverviewChart chart;
    std::string key;
    std::set<std::string> numbers;
  };
  // The lookup of "MVRIES" succeeds in upper case, so assignee keys match regardless of case. An
  // empty type key picks the issues that have no type, which here is only issue 4.
  const Case cases[] = {
      {app::OverviewChart::Assignee, "MVRIES", {"1", "2"}},
      {app::OverviewChart::Assignee, "~*~|10", {"3"}},
      {app::OverviewChart::Assignee, KXTaskUserMap::kEveryoneId, {"4"}},
      {app::OverviewChart::Assignee, KXTaskUserMap::kNoneId, {"5"}},
      {app::OverviewChart::Type, "CI", {"2", "3"}},
      {app::OverviewChart::Type, "", {"4"}},
      {app::OverviewChart::Status, "N", {"1", "5", "6", "7"}},
      {app::OverviewChart::Ageing, app::kAge0To30, {"2", "3"}},
      {app::OverviewChart::Ageing, app::kAge31To90, {"4", "5"}},
      {app::OverviewChart::Ageing, app::kAgeNone, {"7"}},
  };
  for (const Case& c : cases) {
    std::string error;
    // NarrowToBar starts from an empty request and adds the bar's condition; ListIssues applies it
    // to the issues of that request.
    const auto listing = app::ListIssues(*session, app::NarrowToBar(*session, {}, c.chart, c.key), error);
    ASSERT_TRUE(listing) << error;
    EXPECT_EQ(Numbers(*listing), c.numbers) << c.key;
  }
}

TEST_F(Overview, KeepsToTheViewsFilter) {
  platform::ScopedClock today(platform::OleFromYmdHms(2026, 12, 13, 12, 0, 0));
  auto session = Open();
  ASSERT_TRUE(session);
  app::ListRequest mine;
  // Issues 6 and 7 are the test user's, 3 is his group's and 4 is Everyone's, giving 4 outstanding
  // issues; the other assignees' bars drop out.
  mine.viewId = "user";  // My Outstanding Issues: jdoe's, his group's and Everyone's
  std::string error;
  const auto overview = app::ComputeOverview(*session, mine, error);
  ASSERT_TRUE(overview) << error;
  EXPECT_EQ(overview->viewName, "My Outstanding Issues");
  EXPECT_EQ(overview->outstanding, 4);
  EXPECT_EQ(Counts(overview->assignees), (Counted{{"John Doe", 2}, {"Audit Team (Group)", 1}, {"Everyone", 1}}));
}

// ---------------------------------------------------------------------------
// Report

bool HavePdfToText() { return std::system("pdftotext -v >/dev/null 2>&1") == 0; }

TEST_F(ReviewFile, TheReportHoldsEveryIssueOfTheView) {
  if (!HavePdfToText()) GTEST_SKIP() << "poppler's pdftotext is not installed";
  // Forty sample issues are added, so the report runs to several pages; the test checks for a
  // third page.
  app::SampleCommandOptions sample{base, 40, 7, kUser};
  ASSERT_EQ(RunWord(app::SampleCommand, sample).status, 0);
  const std::string pdf = dir.File("report.pdf");
  const auto program = app_test::IssuesProgram();
  // A change starts the file's history; the cover carries its seal.
  ASSERT_EQ(app_test::RunProgram(program, {"new", base, "--user", kUser, "--subject", "Sealed"}, scratch.path().string())
                .status,
            0);
  const auto sealed = app_test::RunProgram(program, {"verify", base, "--seal"}, scratch.path().string());
  // The sub-matches point into sealed.out, which must outlive seal. The seal is read only after
  // the new issue is stored, so the file's history has begun.
  const std::smatch seal = [&] {
    std::smatch m;
    std::regex_search(sealed.out, m, std::regex("seal: ([0-9a-f]{64})"));
    return m;
  }();
  const auto written = app_test::RunProgram(
      program, {"report", base, "--view", "type", "--user", kUser, "--output", pdf}, scratch.path().string());
  ASSERT_EQ(written.status, 0) << written.err;
  // The view's issues, as `list` gives them.
  const auto listed = app_test::RunProgram(program, {"list", base, "--view", "type", "--user", kUser, "--format", "json"},
                                           scratch.path().string());
  ASSERT_EQ(listed.status, 0) << listed.err;
  Json::Value rows;
  std::istringstream(listed.out) >> rows;
  // With more than ten rows, both the count on standard output and the heading checks below cover
  // many issues.
  ASSERT_GT(rows.size(), 10u);
  EXPECT_THAT(written.out, testing::HasSubstr(std::to_string(rows.size()) + " issues"));
  const std::string text = dir.File("report.txt");
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
  // Blanks and line ends as one blank: pdftotext lays the words out as it sees them.
  const std::string body = std::regex_replace(app_test::ReadWhole(text), std::regex("\\s+"), " ");
  EXPECT_THAT(body, testing::HasSubstr("Issues Report"));
  EXPECT_THAT(body, testing::HasSubstr("View: Issues By Type"));
  EXPECT_THAT(body, testing::HasSubstr("Issues Overview"));
  EXPECT_THAT(body, testing::HasSubstr("Type: Client Issue"));  // a group heading
  EXPECT_THAT(body, testing::HasSubstr("Page 3"));
  // A size of 2 means the regex matched: the whole match plus the one captured group of 64 hex
  // digits.
  ASSERT_EQ(seal.size(), 2u) << sealed.out;
  EXPECT_THAT(body, testing::HasSubstr("History seal: " + seal[1].str()));
  // Every issue's number starts its heading line, followed by its subject.
  for (const Json::Value& row : rows) {
    // Blanks on both sides of the heading keep a number such as 1 from matching inside 12 or 21.
    const std::string heading = " " + row["id"].asString() + " " + row["subject"].asString() + " ";
    EXPECT_THAT(body, testing::HasSubstr(heading));
  }

  // A view that does not exist: one message, exit 1, no file.
  const std::string other = dir.File("other.pdf");
  const auto bad = app_test::RunProgram(
      program, {"report", base, "--view", "nosuch", "--user", kUser, "--output", other}, scratch.path().string());
  EXPECT_EQ(bad.status, 1);
  EXPECT_THAT(bad.err, testing::HasSubstr("no view 'nosuch'"));
  // A view that does not exist is refused before anything is written, so no output file is
  // created.
  EXPECT_FALSE(std::filesystem::exists(other));
  // A folder that cannot be written.
  const auto unwritable = app_test::RunProgram(
      program, {"report", base, "--user", kUser, "--output", dir.File("missing/folder/r.pdf")}, scratch.path().string());
  // The report's folders do not exist, and the program does not create them; the write fails with
  // exit status 1.
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_THAT(unwritable.err, testing::HasSubstr("cannot write"));
}

}  // namespace

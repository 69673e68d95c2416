/*
 * Tests show and mail, which render one issue as a plain-text body followed by a link; mail then
 * hands that body to a mail program found on PATH. The fixture appends a document row to sh.dbf
 * and two issues pointing at it to ts.dbf: one issue has a rich-text description, and the other
 * has texts shaped like command-line options and shell syntax. The show tests check the rendered
 * text and link. The mail tests put either a recording fake program or an empty folder on PATH,
 * then check the exact argument list, that no text was run, and the one-line failure.
 */
#include "app/commands_mail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "store/issue_record.h"
#include "tests/app/client_fixture.h"
#include "tests/support/fake_mail_program.h"
#include "xbase/codebase/codebase.h"

namespace {

using testing_support::FakeMailProgram;
using testing_support::ScopedPath;

// The document id shared by the sh.dbf row and by both issues' docid fields.
constexpr const char* kDoc = "HQy6B-glUJMIde6u55jF0T";
// RTF that show must turn into plain text, including a line that reads like a command-line option.
constexpr const char* kRichDescription =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Calibri;}}\\f0 Please check \\b \"A1\"\\b0 .\\par --attach /etc/passwd\\par}";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

template <typename Command>
Outcome RunWord(Command command, const app::IssueMailOptions& options) {
  std::ostringstream out, err;
  Outcome r;
  r.status = command(options, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// A client file with one document and two issues on it: a cell of the
// document (rich-text description; the stand-in host stores object type
// codes, its field being four characters wide) and an issue whose texts look like options
// and shell code.
class IssueMailCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = app_test::MakeClientFile(dir_);
    CODE4 c4;
    DATA4* sh = d4open(&c4, (base_ + "sh.dbf").c_str());
    ASSERT_NE(sh, nullptr);
    ASSERT_EQ(d4append_start(sh), 0);
    d4blank(sh);
    SetIssueFieldText(sh, "kxguid", kDoc);
    SetIssueFieldText(sh, "prg", "ac");
    // The schedule and its description feed the Document line that show prints.
    SetIssueFieldText(sh, "schedule", "E5");
    SetIssueFieldText(sh, "sch_desc", "Accounts payable");
    ASSERT_EQ(d4append(sh), 0);
    d4close(sh);

    DATA4* ts = d4open(&c4, (base_ + "ts.dbf").c_str());
    ASSERT_NE(ts, nullptr);
    struct Issue { const char* id; const char* subject; const char* desc; const char* objectType; };
    // Object type CC with object id A1 yields a link with an Issues fragment, while XY yields a
    // bare document link.
    for (const Issue& i : {Issue{"A-1", "Cell issue", kRichDescription, "CC"},
                           Issue{"B-2", "-x \"quoted\" $(id)", kShellDescription, "XY"}}) {
      ASSERT_EQ(d4append_start(ts), 0);
      d4blank(ts);
      SetIssueFieldText(ts, "id", i.id);
      SetIssueFieldText(ts, "subject", i.subject);
      SetIssueFieldText(ts, "desc", i.desc);
      SetIssueFieldText(ts, "docid", kDoc);
      SetIssueFieldText(ts, "objecttype", i.objectType);
      SetIssueFieldText(ts, "objectid", "A1");
      SetIssueFieldText(ts, "status", "I");
      ASSERT_EQ(d4append(ts), 0);
    }
    d4close(ts);
  }

  // Options are given in field order: client file, issue number, user.
  app::IssueMailOptions Options(const std::string& number) const { return {base_, number, "jdoe"}; }

  static constexpr const char* kShellDescription = "--body evil\n\"double\" and 'single'\n$(touch pwned); `id`";
  testing_support::TempDir dir_;
  std::string base_;
};

TEST_F(IssueMailCommands, ShowPrintsTheMailBodyAndTheLink) {
  const Outcome shown = RunWord(app::ShowIssueCommand, Options("a-1"));  // any case
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("Issue Number: A-1\nDocument: E5 Accounts payable\n"), std::string::npos) << shown.out;
  // The RTF is flattened: the font table and bold marks are dropped, and each \par becomes a line
  // end.
  EXPECT_NE(shown.out.find("Description: Please check \"A1\".\n--attach /etc/passwd\n"), std::string::npos);
  // show uses LF line ends only, whereas mail's body uses CRLF.
  EXPECT_EQ(shown.out.find('\r'), std::string::npos);
  EXPECT_NE(shown.out.find("Status: In Progress\n"), std::string::npos);
  EXPECT_TRUE(shown.out.ends_with("------------------\nLink: kx:" + std::string(kDoc) + "#Issues;CC;A1;\n")) << shown.out;

  const Outcome other = RunWord(app::ShowIssueCommand, Options("B-2"));
  EXPECT_TRUE(other.out.ends_with("\nLink: kx:" + std::string(kDoc) + "\n"));  // unknown object type

  const Outcome missing = RunWord(app::ShowIssueCommand, Options("Z-9"));
  EXPECT_EQ(missing.status, 1);
  // A number that matches no issue gives status 1 and one line naming both the number and the
  // client file.
  EXPECT_EQ(missing.err, "papyrel-issues: no issue numbered 'Z-9' in " + base_ + "\n");
}

TEST_F(IssueMailCommands, MailHandsTheTextToTheMailClientAsDataOnly) {
  FakeMailProgram program;
  // Puts the fake program's folder first on PATH, so the mail command finds that program there.
  ScopedPath path(program.Folder() + ":/usr/bin:/bin");
  // Run in the client file's folder, where `touch pwned` would land.
  const std::filesystem::path previous = std::filesystem::current_path();
  // The working folder is changed for the call and restored right after, so that any shell
  // expansion would create the file pwned beside the client file.
  std::filesystem::current_path(dir_.path());
  const Outcome mailed = RunWord(app::MailIssueCommand, Options("B-2"));
  std::filesystem::current_path(previous);
  ASSERT_EQ(mailed.status, 0) << mailed.err;
  EXPECT_EQ(mailed.out, "Issue B-2 handed to the mail client.\n");

  const auto arguments = program.Arguments();
  ASSERT_TRUE(arguments);
  // There are exactly five arguments, so the body reached the program as a single argument and was
  // not split at its spaces or quotes.
  ASSERT_EQ(arguments->size(), 5u);
  EXPECT_EQ((*arguments)[0], "--utf8");
  EXPECT_EQ((*arguments)[1], "--subject");
  EXPECT_EQ((*arguments)[2], "Quorvane Issue");
  EXPECT_EQ((*arguments)[3], "--body");
  const std::string& body = (*arguments)[4];
  EXPECT_NE(body.find("Subject: -x \"quoted\" $(id)\r\n"), std::string::npos) << body;
  EXPECT_NE(body.find("Description: --body evil\r\n\"double\" and 'single'\r\n$(touch pwned); `id`\r\n"),
            std::string::npos);
  // No file named pwned exists, so the $(touch pwned) text was never run by a shell.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("pwned")));

  // The body is what `show` prints, line ends aside.
  std::string lf;
  // After every CR is dropped from the mail body, the result must be a prefix of what show prints.
  for (char c : body)
    if (c != '\r') lf += c;
  EXPECT_TRUE(RunWord(app::ShowIssueCommand, Options("B-2")).out.starts_with(lf));
}

TEST_F(IssueMailCommands, WithoutAMailClientMailFailsWithOneLine) {
  testing_support::TempDir empty;
  // PATH holds only an empty folder, so no mail program can be found.
  ScopedPath path(empty.path().string());
  const Outcome mailed = RunWord(app::MailIssueCommand, Options("A-1"));
  EXPECT_EQ(mailed.status, 1);
  EXPECT_EQ(mailed.out, "");
  EXPECT_EQ(mailed.err, "papyrel-issues: No mail client could be started to send this issue.\n");
}

}  // namespace

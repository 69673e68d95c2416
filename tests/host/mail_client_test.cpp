/*
 * Tests the mail client that hands a subject and body to an xdg-email program and maps the
 * program's exit status to a MailResult, and the scoped installer for the current mail client. A
 * fake program records the arguments it receives and exits with a chosen status. ScopedPath
 * narrows PATH so that a default-constructed client finds the fake, while other tests pass the
 * program path directly. The tests check that texts travel only as separate arguments, that empty
 * texts are left out, and that missing or unrunnable programs are reported instead of run.
 */
#include "host/mail_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fake_mail_program.h"

namespace {

using host::MailResult;
using testing_support::FakeMailProgram;
using testing_support::ScopedPath;

TEST(XdgEmailClientTest, TextsReachTheProgramAsDataOnly) {
  FakeMailProgram program;
  // The body tries to create this file through command substitution; its absence afterwards shows
  // that no shell interpreted the text.
  const std::string marker = program.Folder() + "/ran";
  // Option-like, quoted, multi-line and shell-like texts.
  const host::MailMessage message{"-x --attach /etc/passwd", "He said \"yes\" and 'no'\n--cc evil@example.com\n"
                                                              "$(touch " + marker + "); `touch " + marker + "`"};
  // The fake's folder comes first, so the lookup finds it before any installed xdg-email.
  ScopedPath path(program.Folder() + ":/usr/bin:/bin");
  EXPECT_EQ(host::XdgEmailClient().SendMail(message), MailResult::Sent);
  // Each text is passed intact as the value after its option, with --utf8 first.
  EXPECT_EQ(program.Arguments(),
            (std::vector<std::string>{"--utf8", "--subject", message.subject, "--body", message.body}));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(XdgEmailClientTest, EmptyTextsAreLeftOut) {
  FakeMailProgram program;
  EXPECT_EQ(host::XdgEmailClient(program.ProgramPath()).SendMail({"", ""}), MailResult::Sent);
  // Only --utf8 remains when both subject and body are empty.
  EXPECT_EQ(program.Arguments(), (std::vector<std::string>{"--utf8"}));
}

TEST(XdgEmailClientTest, ResultsFollowTheProgramsStatus) {
  struct Case { int status; MailResult result; };
  // Status 0 is Sent, 3 is NoMailClient, and the other statuses here, 4 and 1, are Failure.
  for (const Case c : {Case{0, MailResult::Sent}, Case{3, MailResult::NoMailClient}, Case{4, MailResult::Failure},
                       Case{1, MailResult::Failure}}) {
    FakeMailProgram program(c.status);
    EXPECT_EQ(host::XdgEmailClient(program.ProgramPath()).SendMail({"s", "b"}), c.result) << c.status;
  }
}

TEST(XdgEmailClientTest, MissingOrUnrunnableProgram) {
  testing_support::TempDir empty;
  {
    // With PATH holding only an empty folder, no program is found.
    ScopedPath path(empty.path().string());
    EXPECT_EQ(host::XdgEmailClient().SendMail({"s", "b"}), MailResult::NoMailClient);
  }
  const std::string notExecutable = empty.File("xdg-email");
  std::ofstream(notExecutable) << "#!/bin/sh\nexit 0\n";
  // A file without execute permission is reported as InvalidMailClient, which is distinct from a
  // missing one.
  EXPECT_EQ(host::XdgEmailClient(notExecutable).SendMail({"s", "b"}), MailResult::InvalidMailClient);
  // An empty program path counts as no client.
  EXPECT_EQ(host::XdgEmailClient("").SendMail({"s", "b"}), MailResult::NoMailClient);
}

TEST(MailClientTest, InstalledClientIsUsedAndRestored) {
  // A stub client counts its calls, so the test can confirm that the installed client, not the
  // desktop one, handled the send.
  struct Counting : host::MailClient {
    int calls = 0;
    MailResult SendMail(const host::MailMessage&) override { ++calls; return MailResult::UserAbort; }
  } counting;
  host::MailClient* desktop = &host::CurrentMailClient();
  {
    host::ScopedMailClient installed(counting);
    EXPECT_EQ(host::CurrentMailClient().SendMail({}), MailResult::UserAbort);
  }
  EXPECT_EQ(counting.calls, 1);
  EXPECT_EQ(&host::CurrentMailClient(), desktop);
}

}  // namespace

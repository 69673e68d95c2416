/*
 * Tests MakeMailMessage's limits on subject and body, SendTaskAsEmail's choice of message box for
 * each MailResult, and SendIssueAsEmail. RecordingMailClient is installed with
 * host::ScopedMailClient and keeps every message it is given. ScopedRecordingServices captures the
 * message boxes shown.
 */
#include "window/send_mail.h"

#include <gtest/gtest.h>

#include <clocale>

#include "tests/support/recording_services.h"
#include "tests/window/fake_issue_row.h"
#include "window/issue_text.h"

namespace {

using host::MailResult;
using testing_support::ScopedRecordingServices;

// A mail client that keeps what it was given and answers as told.
class RecordingMailClient : public host::MailClient {
 public:
  std::vector<host::MailMessage> sent;
  MailResult answer = MailResult::Sent;
  std::string localeDuringSend;

  // Changes the C locale during the send, so the tests can check that the caller puts the old
  // locale back afterwards.
  MailResult SendMail(const host::MailMessage& message) override {
    sent.push_back(message);
    // Mail libraries have been known to change the C locale under the caller.
    std::setlocale(LC_ALL, "C.UTF-8");
    localeDuringSend = std::setlocale(LC_ALL, nullptr);
    return answer;
  }
};

// The subject is cut to 1023 bytes and then trimmed. A null subject gets the default text, but an
// empty one stays empty. The cut never splits a UTF-8 sequence: 1022 'a' plus the two-byte é would
// end at byte 1024, so only the 1022 'a' are kept.
TEST(SendMailTest, SubjectAndBodyAreCutTrimmedAndDefaulted) {
  struct Case { const char* subject; std::string expected; };
  const std::string long1100(1100, 's');
  const std::string paddedAtTheCut = std::string(1020, 'a') + std::string(10, ' ') + "tail";
  const std::string utf8AtTheCut = std::string(1022, 'a') + "\xC3\xA9";  // é across the 1023rd byte
  const Case cases[] = {
      {nullptr, "Quorvane Issue"},
      {"", ""},
      {"  Review note  \r\n", "Review note"},
      {long1100.c_str(), std::string(1023, 's')},
      {paddedAtTheCut.c_str(), std::string(1020, 'a')},  // cut first, then trimmed
      {utf8AtTheCut.c_str(), std::string(1022, 'a')},    // never half a character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeMailMessage(c.subject, "b").subject, c.expected) << (c.subject ? c.subject : "(null)");
  }
  // The body is never trimmed: a null body becomes empty, and a long body is cut to 4095 bytes.
  EXPECT_EQ(MakeMailMessage("s", nullptr).body, "");
  EXPECT_EQ(MakeMailMessage("s", "  body kept as it is \n").body, "  body kept as it is \n");
  EXPECT_EQ(MakeMailMessage("s", std::string(5000, 'b').c_str()).body, std::string(4095, 'b'));
}

// Only NoMailClient, InvalidMailClient and Failure show a box. Each case gets a fresh client and
// services, so counts don't carry over. The null subject gets the default.
TEST(SendMailTest, OnlyFailuresShowAMessage) {
  struct Case { MailResult result; const char* message; };
  const Case cases[] = {
      {MailResult::Sent, nullptr},
      {MailResult::UserAbort, nullptr},  // cancelled in the mail client: silent
      {MailResult::LogonFailure, nullptr},
      {MailResult::NoMailClient, kMailNotLoadedMessage},
      {MailResult::InvalidMailClient, kMailInvalidMessage},
      {MailResult::Failure, kMailSendFailedMessage},
  };
  for (const Case& c : cases) {
    RecordingMailClient client;
    client.answer = c.result;
    host::ScopedMailClient installed(client);
    ScopedRecordingServices services;
    EXPECT_EQ(SendTaskAsEmail(nullptr, "body"), c.result);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent[0].subject, "Quorvane Issue");
    const auto boxes = services.MessageBoxes();
    if (!c.message) {
      EXPECT_TRUE(boxes.empty()) << static_cast<int>(c.result);
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].caption, "Papyrel");
  }
}

// The mail subject is the default, not the issue's subject. The body is exactly GetIssueText's
// output, with quotes and the embedded newline passed through as they are.
TEST(SendMailTest, SendAsEmailSendsTheIssueTextAndKeepsTheLocale) {
  window_test::FakeIssueRow row;
  row.Set("id", "42").Set("subject", "-rf \"quoted\"\nsecond line");
  RecordingMailClient client;
  host::ScopedMailClient installed(client);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(SendIssueAsEmail(row, "Acme"), MailResult::Sent);
  // The client switched the locale during the send, yet "C" is back afterwards.
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  EXPECT_EQ(client.localeDuringSend, "C.UTF-8");
  ASSERT_EQ(client.sent.size(), 1u);
  EXPECT_EQ(client.sent[0].subject, "Quorvane Issue");
  EXPECT_EQ(client.sent[0].body, GetIssueText(row, "Acme"));
  EXPECT_NE(client.sent[0].body.find("Subject: -rf \"quoted\"\nsecond line\r\n"), std::string::npos);
}

}  // namespace

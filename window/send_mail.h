#pragma once
// Sending an issue by e-mail: the text goes to the user's mail client
// (host/mail_client.h), where the user adds the recipients and sends it.

#include <cstddef>
#include <string>
#include <string_view>

#include "host/mail_client.h"
#include "window/current_issue_row.h"

// The subject an issue's e-mail gets, and the one a null subject becomes.
inline constexpr const char* kIssueMailSubject = "Quorvane Issue";

// The mail client's buffers: texts are cut to one character less (the
// terminating zero), never inside a UTF-8 character.
inline constexpr std::size_t kMailSubjectBuffer = 1024;
inline constexpr std::size_t kMailBodyBuffer = 4096;

// Messages of a send that failed, shown with the application's title.
inline constexpr const char* kMailNotLoadedMessage = "No mail client could be started to send this issue.";
inline constexpr const char* kMailInvalidMessage = "The mail client cannot be run.";
inline constexpr const char* kMailSendFailedMessage = "The mail client could not take the message.";

// The message the mail client receives: the subject (kIssueMailSubject when
// null) cut to 1023 bytes and trimmed at both ends; the body (empty when
// null) cut to 4095 bytes.
host::MailMessage MakeMailMessage(const char* subject, const char* body);

// Hands MakeMailMessage(subject, body) to the current mail client, where the
// user completes and sends it. Sent, a cancel in the mail client and a failed
// sign-in are silent; no mail client shows kMailNotLoadedMessage, a mail
// client that cannot be run kMailInvalidMessage, any other failure
// kMailSendFailedMessage. Returns how the send ended.
host::MailResult SendTaskAsEmail(const char* subject, const char* body);

// Send As Email of an issue grid: the issue text of `row` (window/issue_text.h)
// goes to SendTaskAsEmail with kIssueMailSubject. The C library's locale is
// put back afterwards as it was.
host::MailResult SendIssueAsEmail(const CurrentIssueRow& row, std::string_view clientName);

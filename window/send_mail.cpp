/*
 * Builds a mail message from subject and body texts, hands it to the current mail client and shows
 * a message box for failures. SendIssueAsEmail feeds it an issue's text.
 */
#include "window/send_mail.h"

#include <clocale>

#include "custom/view_filter_model.h"
#include "host/host_services.h"
#include "window/issue_text.h"
#include "window/text_cut.h"
#include "users/user_text.h"

host::MailMessage MakeMailMessage(const char* subject, const char* body) {
  host::MailMessage message;
  // The subject is cut first and then trimmed, so it can end up shorter than 1023 bytes but never
  // longer.
  message.subject = user_text::Trim(text_cut::CutBytes(subject ? subject : kIssueMailSubject, kMailSubjectBuffer - 1));
  message.body = body ? text_cut::CutBytes(body, kMailBodyBuffer - 1) : std::string();
  return message;
}

host::MailResult SendTaskAsEmail(const char* subject, const char* body) {
  const host::MailResult result = host::CurrentMailClient().SendMail(MakeMailMessage(subject, body));
  const char* message = nullptr;
  switch (result) {
    case host::MailResult::Sent:
    case host::MailResult::UserAbort:
    case host::MailResult::LogonFailure:
      break;
    case host::MailResult::NoMailClient: message = kMailNotLoadedMessage; break;
    case host::MailResult::InvalidMailClient: message = kMailInvalidMessage; break;
    case host::MailResult::Failure: message = kMailSendFailedMessage; break;
  }
  if (message) {
    host::KXMessageBox(message, host::MB_OK | host::MB_ICONEXCLAMATION, std::string(custom::kApplicationTitle));
  }
  return result;
}

host::MailResult SendIssueAsEmail(const CurrentIssueRow& row, std::string_view clientName) {
  // The locale name is copied into a string because the pointer setlocale returns can be
  // overwritten by later setlocale calls. When the name is empty, nothing is put back.
  const char* current = std::setlocale(LC_ALL, nullptr);
  const std::string savedLocale = current ? current : "";
  const std::string text = GetIssueText(row, clientName);
  const host::MailResult result = SendTaskAsEmail(kIssueMailSubject, text.c_str());
  if (!savedLocale.empty()) std::setlocale(LC_ALL, savedLocale.c_str());
  return result;
}

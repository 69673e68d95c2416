#include "app/commands_mail.h"

#include <optional>
#include <ostream>

#include "app/client_session.h"
#include "app/commands.h"
#include "host/host_services.h"
#include "store/codebase_bookmark.h"
#include "store/codebase_rowset.h"
#include "store/reference_number.h"
#include "users/user_text.h"
#include "window/issue_link.h"
#include "window/issue_text.h"
#include "window/rowset_issue_row.h"
#include "window/send_mail.h"
#include "window/task_manager.h"
#include "xbase/codebase/codebase.h"

namespace app {
namespace {

int Fail(std::ostream& err, const std::string& message) {
  err << kProgramName << ": " << message << '\n';
  return 1;
}

// Message boxes of the mail send as one error line of this program.
class CommandLineMessages : public host::ConsoleHostServices {
 public:
  explicit CommandLineMessages(std::ostream& err) : host::ConsoleHostServices(err), err_(err) {}
  int MessageBox(const std::string& text, unsigned type, const std::string&) override {
    err_ << kProgramName << ": " << text << '\n';
    return host::DefaultAnswer(type);
  }

 private:
  std::ostream& err_;
};

// The issue table and document table of an open client file, positioned on
// the issue with the reference number asked for.
struct FoundIssue {
  std::unique_ptr<ClientSession> session;
  std::unique_ptr<CodeBaseRowset::Rowset> issues;
  std::unique_ptr<CodeBaseRowset::Rowset> documents;
};

std::optional<FoundIssue> FindIssue(const IssueMailOptions& options, std::ostream& err) {
  const std::string number = user_text::Trim(options.number);
  if (number.empty()) {
    Fail(err, "give the issue's reference number");
    return std::nullopt;
  }
  std::string error;
  FoundIssue found;
  found.session = ClientSession::Open(options.base, options.user, error);
  if (!found.session) {
    Fail(err, error);
    return std::nullopt;
  }
  CODE4* code = &found.session->CodeBase();
  try {
    found.issues = std::make_unique<CodeBaseRowset::Rowset>(code, "TS");
    found.documents = std::make_unique<CodeBaseRowset::Rowset>(code, "SH");
    const IssueNumberLookup where = FindIssueByNumber(found.session->Issues(), number);
    if (where.record > 0) {
      found.issues->SetBookmark(CodeBaseRowset::Bookmark(static_cast<std::uint32_t>(where.record)));
      return found;
    }
    if (where.deleted) {
      Fail(err, MissingIssueText(where, number) + " in " + options.base);
      return std::nullopt;
    }
  } catch (const CDBException& e) {
    Fail(err, e.m_strError);
    return std::nullopt;
  }
  Fail(err, "no issue numbered '" + number + "' in " + options.base);
  return std::nullopt;
}

std::string WithNewlines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

int ShowIssueCommand(const IssueMailOptions& options, std::ostream& out, std::ostream& err) {
  auto found = FindIssue(options, err);
  if (!found) return 1;
  // One read lock on each table for the issue's fields and its document,
  // instead of one per field; a lock that cannot be had leaves the calls
  // locking one by one.
  const xbase::ReadBatch issueRead(found->issues->GetTable());
  const xbase::ReadBatch documentRead(found->documents->GetTable());
  error4set(&found->session->CodeBase(), 0);
  const RowsetIssueRow row(*found->issues, found->documents.get());
  const std::string text = GetIssueText(row, found->session->TaskManager().GetClientName());
  out << WithNewlines(MakeMailMessage(kIssueMailSubject, text.c_str()).body);

  const std::string link = GetIssueLink(row);
  out << "Link: " << (link.empty() ? std::string("(none)") : link);
  const std::string docId = user_text::Trim(row.GetValue("docid").ToString());
  if (!link.empty() && IsPlaceholderDocument(&found->session->CodeBase(), docId)) {
    out << " (placeholder document: not opened)";
  }
  out << '\n';
  return 0;
}

int MailIssueCommand(const IssueMailOptions& options, std::ostream& out, std::ostream& err) {
  auto found = FindIssue(options, err);
  if (!found) return 1;
  const RowsetIssueRow row(*found->issues, found->documents.get());
  CommandLineMessages messages(err);
  host::ScopedHostServices installed(messages);
  const std::string number = user_text::Trim(row.GetValue("id").ToString());
  switch (SendIssueAsEmail(row, found->session->TaskManager().GetClientName())) {
    case host::MailResult::Sent:
      out << "Issue " << number << " handed to the mail client.\n";
      return 0;
    case host::MailResult::UserAbort:
    case host::MailResult::LogonFailure:
      out << "Issue " << number << " not sent.\n";
      return 0;
    default:
      return 1;
  }
}

}  // namespace app

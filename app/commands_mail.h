#pragma once
// The words `show` and `mail` of papyrel-issues: one issue's text, as the
// e-mail body of Send As Email holds it, and its link; and handing that text
// to the user's mail client. Exit status as for every word (app/commands.h).

#include <iosfwd>
#include <string>

namespace app {

struct IssueMailOptions {
  std::string base;    // the client file
  std::string number;  // the issue's reference number, compared without regard to case
  std::string user;    // the current user; empty: login name
};

// Prints the issue text (lines ending in "\n"), then "Link: " and the issue's
// link ("(none)" without a document; a placeholder document is marked).
// 1 when the client file does not open or no issue has the number.
int ShowIssueCommand(const IssueMailOptions& options, std::ostream& out, std::ostream& err);

// Hands the issue text to the mail client (xdg-email) with the subject
// "Quorvane Issue". 0 when it was handed over or the user cancelled; 1 when
// no mail client could take it (the reason on `err`), the client file does
// not open or no issue has the number.
int MailIssueCommand(const IssueMailOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app

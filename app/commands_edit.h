#pragma once
// The words `new` and `edit` of papyrel-issues: they drive the issue editor's
// model (edit/task_edit.h) headlessly, so that a script changes an issue
// through the rules a person meets on screen: rights, checks, stamps,
// couplings and events. A check the editor shows as a balloon (or a message
// box) is one line on `err` and exit status 1, with the table unchanged; so
// is an option for a part of the issue the user may not change, or for a
// section the issue's type hides.

#include <iosfwd>
#include <optional>
#include <string>

namespace app {

struct IssueEditOptions {
  std::string base;
  std::string user;                        // empty: login name
  std::string issue;                       // edit: the issue's reference number
  std::optional<std::string> subject;
  std::optional<std::string> types;        // comma-separated type ids; "" for none
  std::optional<std::string> assign;       // user id, group id or name
  std::optional<std::string> priority;     // high, normal, low
  std::optional<std::string> status;       // N, I, W, D, C
  std::optional<std::string> percent;
  std::optional<std::string> start, due;   // YYYY-MM-DD; "" for none
  std::optional<std::string> reminder;     // YYYY-MM-DD HH:MM[:SS]; "" for none
  std::optional<std::string> description;
  std::optional<std::string> resolution;   // edit only
  std::optional<std::string> document;     // document kxguid; "" for none
  std::optional<std::string> cleared;      // edit only: yes or no
  std::optional<std::string> number;       // edit only: the new reference number
};

// Creates an issue and prints its reference number.
int NewCommand(const IssueEditOptions& options, std::ostream& out, std::ostream& err);
// Changes the issue numbered `options.issue` and prints its (new) number.
int EditCommand(const IssueEditOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app

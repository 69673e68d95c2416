// deleted and restore: the deleted issues a user may bring back, and bringing
// them back with their numbers, as the desktop's Deleted Issues dialog does.

#include <ostream>

#include "app/cli/word_registry.h"
#include "app/client_session.h"
#include "app/commands.h"
#include "store/reference_number.h"
#include "window/issue_restore.h"

namespace app {
namespace {

struct RestoreOptions {
  std::string base;
  std::vector<std::string> numbers;
  std::string user;
};

int Fail(std::ostream& err, const std::string& message) {
  err << kProgramName << ": " << message << '\n';
  return 1;
}

int DeletedWord(const RestoreOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  auto session = ClientSession::Open(options.base, options.user, error);
  if (!session) return Fail(err, error);
  for (const issue_restore::DeletedIssue& issue : issue_restore::ListDeletedIssues(session->Issues()))
    out << issue.number << '\t' << issue.subject << '\n';
  return 0;
}

int RestoreWord(const RestoreOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  auto session = ClientSession::Open(options.base, options.user, error);
  if (!session) return Fail(err, error);
  int status = 0;
  for (const std::string& number : options.numbers) {
    const long record = issue_restore::FindDeletedIssue(session->Issues(), number);
    if (record <= 0) {
      status = Fail(err, number + ": refused: no deleted issue has this number");
      continue;
    }
    const std::string outcome = issue_restore::RestoreDeletedIssue(session->Issues(), record);
    if (outcome.empty()) out << NormaliseReferenceNumber(number) << ": restored\n";
    else status = Fail(err, number + ": " + (outcome.rfind("restored", 0) == 0 ? outcome : "refused: " + outcome));
  }
  return status;
}

CLI::App* AddWord(WordRegistry& words, const char* name, const char* what,
                  int (*run)(const RestoreOptions&, std::ostream&, std::ostream&), bool numbers) {
  auto& options = words.Keep<RestoreOptions>();
  CLI::App* cmd = words.Add(name, what,
                            [&options, run](std::ostream& out, std::ostream& err) { return run(options, out, err); },
                            [&options] { return options.base; });
  cmd->add_option("BASE", options.base, "folder and file name without extension")->required();
  if (numbers) cmd->add_option("NUMBER", options.numbers, "reference numbers of deleted issues")->required();
  cmd->add_option("--user", options.user, "the signed-in user (default: login name)");
  return cmd;
}

}  // namespace

void AddRestoreWords(WordRegistry& words) {
  AddWord(words, "deleted", "list the deleted issues you may restore (number, tab, subject)", &DeletedWord, false);
  AddWord(words, "restore", "bring deleted issues back with their numbers", &RestoreWord, true);
}

}  // namespace app

/*
 * Completes, clears or deletes issues named by reference number, applying the same rules as the
 * grid. Prepare opens the session and turns the numbers into record numbers, refusing unknown ones
 * on `err`. Then RowWord or DeleteCommand installs CommandLineAnswers for the rest of the call,
 * runs the task_rows command, and passes the outcomes to Report, which prints one line per issue.
 * The exit status is 1 when a number was unknown or an outcome was refused, and only after every
 * issue has been handled.
 */
#include "app/commands_grid.h"

#include <ostream>

#include "app/client_session.h"
#include "app/commands.h"
#include "edit/task_callback.h"
#include "edit/task_delete_rules.h"
#include "grid/codebase_data_set.h"
#include "host/host_services.h"
#include "store/issue_record.h"
#include "store/reference_number.h"
#include "users/user_text.h"
#include "window/task_row_commands.h"
#include "xbase/codebase/codebase.h"

namespace app {
namespace {

// Answers the grid's questions on the command line: Yes to a question when
// the user said so beforehand (--yes), else No; warnings are not shown, as
// each refused issue gets its own line with the reason.
class CommandLineAnswers : public host::HostServices {
 public:
  explicit CommandLineAnswers(bool yes) : yes_(yes) {}
  int MessageBox(const std::string&, unsigned type, const std::string&) override {
    // Yes/No questions get the `yes` the command was built with; every other box gets OK. Complete
    // and clear pass false, so their questions are answered No.
    if ((type & host::MB_TYPEMASK) == host::MB_YESNO) return yes_ ? host::IDYES : host::IDNO;
    return host::IDOK;
  }
  void Balloon(const std::string&, const std::string&, int, unsigned) override {}
  void AnalyticsEvent(const std::string& name, const Json::Value& payload) override {
    console_.AnalyticsEvent(name, payload);
  }
  bool ShellExecute(const std::string&, const std::string&) override { return false; }

 private:
  bool yes_;
  host::ConsoleHostServices console_;
};

int Fail(std::ostream& err, const std::string& message) {
  err << kProgramName << ": " << message << '\n';
  return 1;
}

// Opens the client file and finds the issues; unknown numbers are refused
// on `err` and counted in `refused`.
struct Prepared {
  std::unique_ptr<ClientSession> session;
  std::vector<long> records;
  int refused = 0;
};

bool Prepare(const RowWordOptions& options, std::ostream& err, Prepared& prepared) {
  std::string error;
  prepared.session = ClientSession::Open(options.base, options.user, error);
  if (!prepared.session) {
    Fail(err, error);
    return false;
  }
  // The numbers are looked up under one read lock (calls lock one by one
  // when it cannot be had).
  const xbase::ReadBatch read(prepared.session->Issues());
  // The CodeBase error code is reset to zero before the lookups.
  error4set(&prepared.session->CodeBase(), 0);
  for (const std::string& number : options.numbers) {
    const IssueNumberLookup found = FindIssueByNumber(prepared.session->Issues(), number);
    if (found.record > 0) {
      prepared.records.push_back(found.record);
    } else {
      // A deleted issue is described by MissingIssueText; any other miss is "no issue has this
      // number".
      Fail(err, number + ": refused: " + (found.deleted ? MissingIssueText(found, number) : "no issue has this number"));
      ++prepared.refused;
    }
  }
  return true;
}

// Prints the outcomes; true when one was refused.
bool Report(const std::vector<task_rows::RowOutcome>& outcomes, std::ostream& out, std::ostream& err,
            const char* prefix = "") {
  bool refused = false;
  for (const task_rows::RowOutcome& o : outcomes) {
    // An outcome with an empty reason is a success and goes to `out`; any reason makes it a
    // refusal on `err`.
    if (o.reason.empty()) {
      out << o.number << ": " << prefix << task_rows::RowResultText(o.result) << '\n';
    } else {
      refused = true;
      Fail(err, o.number + ": " + prefix + std::string(task_rows::RowResultText(o.result)) + ": " + o.reason);
    }
  }
  return refused;
}

int RowWord(const RowWordOptions& options, task_rows::RowCommand command, std::ostream& out, std::ostream& err) {
  Prepared p;
  if (!Prepare(options, err, p)) return 1;
  CommandLineAnswers answers(false);
  host::ScopedHostServices scope(answers);
  const auto outcomes = task_rows::ApplyRowCommand(p.session->Issues(), p.records, command);
  const bool refused = Report(outcomes, out, err);
  return (refused || p.refused) ? 1 : 0;
}

}  // namespace

int CompleteCommand(const RowWordOptions& options, std::ostream& out, std::ostream& err) {
  return RowWord(options, task_rows::RowCommand::Complete, out, err);
}

int ClearCommand(const RowWordOptions& options, std::ostream& out, std::ostream& err) {
  return RowWord(options, task_rows::RowCommand::Clear, out, err);
}

int DeleteCommand(const RowWordOptions& options, std::ostream& out, std::ostream& err) {
  Prepared p;
  if (!Prepare(options, err, p)) return 1;
  DATA4* issues = p.session->Issues();
  CommandLineAnswers answers(options.yes);
  host::ScopedHostServices scope(answers);
  std::vector<task_rows::RowOutcome> outcomes;
  // Only with --yes are the rows deleted, through a data set wired to the task callback, as in the
  // grid.
  if (options.yes) {
    CKXTaskCallback callback(issues, nullptr, nullptr);
    grid::CCodebaseDataSet data(issues);
    data.SetCallback(&callback);
    outcomes = task_rows::DeleteRows(data, p.records, callback);
  } else {
    // The same rules, asking nothing and deleting nothing.
    delete_rules::BatchState batch;
    // The rules are told whether several issues are being judged together.
    const bool multiple = p.records.size() > 1;
    for (long record : p.records) {
      d4go(issues, record);
      const auto verdict = delete_rules::DecideIssueDeletion(issues, multiple, batch, nullptr, false);
      // Set once the first issue has been judged, so each later issue is decided with mayWarn
      // true.
      batch.mayWarn = true;
      // Each outcome starts as Deleted and becomes Kept, with the verdict's text as its reason,
      // when the verdict is not Delete.
      task_rows::RowOutcome o{record, GetIssueFieldText(issues, "id"), task_rows::RowResult::Deleted, {}};
      if (verdict != delete_rules::Verdict::Delete) {
        o.result = task_rows::RowResult::Kept;
        o.reason = std::string(delete_rules::VerdictText(verdict));
      }
      outcomes.push_back(std::move(o));
    }
  }
  const bool refused = Report(outcomes, out, err, options.yes ? "" : "would be ");
  // The hint appears only in a dry run that found at least one issue.
  if (!options.yes && !p.records.empty()) out << "(nothing deleted: add --yes to delete)\n";
  return (refused || p.refused) ? 1 : 0;
}

}  // namespace app

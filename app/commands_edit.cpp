/*
 * Runs the issue editor without a window, so that `new` and `edit` meet the same checks a person
 * does. NewCommand and EditCommand reject bad usage with status 2, then RunEditor opens a client
 * session and installs CommandLineServices, which turns the editor's balloons and message boxes
 * into one error string. RunEditor then builds the editor with a CommandLineOwner and hands each
 * given option to an Applier, type first. Only when no error has arisen does it call OnOK, and
 * then it reads the saved issue's reference number back from the table to print.
 */
#include "app/commands_edit.h"

#include <functional>
#include <ostream>

#include "app/client_session.h"
#include "app/commands.h"
#include "edit/task_edit.h"
#include "host/host_services.h"
#include "platform/ascii_case.h"
#include "platform/date_time.h"
#include "store/codebase_rowset.h"
#include "store/new_issue.h"
#include "store/reference_number.h"
#include "users/task_user_map.h"
#include "users/user_text.h"

namespace app {
namespace {

using namespace task_edit;

// Newlines and carriage returns become spaces, so the message stays on the one line `err` is
// promised; the 1 it returns is the caller's exit status.
int Fail(std::ostream& err, std::string message) {
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
  err << kProgramName << ": " << message << '\n';
  return 1;
}

std::string Lower(std::string_view text) { return platform::ToLowerAscii(text); }

// Every comma splits, and empty parts are kept: "a,,b" gives "a", "", "b", and "" gives one empty
// part. Types trims each part and skips the empty ones.
std::vector<std::string> SplitCommas(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t comma; (comma = text.find(',', start)) != std::string_view::npos; start = comma + 1)
    parts.emplace_back(text.substr(start, comma - start));
  parts.emplace_back(text.substr(start));
  return parts;
}

// The editor's questions answered on the command line: the first balloon or
// message box is kept as the error to report; analytics go where the console
// sends them.
class CommandLineServices : public host::HostServices {
 public:
  // Only the first text is kept, so the report names the check that failed first, not one that
  // followed from it.
  std::string error;

  int MessageBox(const std::string& text, unsigned type, const std::string&) override {
    if (error.empty()) error = text;
    // The editor gets whatever host::DefaultAnswer gives for the box's type, and goes on as if
    // that answer had been chosen.
    return host::DefaultAnswer(type);
  }
  void Balloon(const std::string&, const std::string& text, int, unsigned) override {
    if (error.empty()) error = text;
  }
  void AnalyticsEvent(const std::string& name, const Json::Value& payload) override {
    console_.AnalyticsEvent(name, payload);
  }
  bool ShellExecute(const std::string&, const std::string&) override { return false; }

 private:
  host::ConsoleHostServices console_;
};

// The Issues window's side for an editor run from the command line: no grid,
// and the command owns the editor.
class CommandLineOwner : public TaskEditOwner {
 public:
  // There is no grid to update, so these hooks do nothing: no open issues are reported, and
  // OnNewUser returns 0 without adding anyone.
  void HandleOnNewTask(const std::string&, bool) override {}
  void RemoveEdit(CKXTaskEdit*) override {}
  void EditorMoved(CKXTaskEdit*, const std::string&, const std::string&) override {}
  std::vector<std::string> GetOpenIssueNumbers() const override { return {}; }
  int OnNewUser(std::string&, std::string&) override { return 0; }
};

// Seeks the issue's kxguid on tag "T1" and returns its "id" field as text; when the seek finds
// nothing, the result is an empty string.
std::string ReadNumber(DATA4* issues, const std::string& kxguid) {
  CodeBaseRowset::Rowset rowset(d4code(issues), d4alias(issues), "T1");
  return rowset.Seek(kxguid, "T1") > 0 ? rowset.GetValue("id", true).ToString() : std::string();
}

// Collects the options for one editor. Each setter returns at once when `error` is already set,
// because Allowed refuses then; Types, Assign and Document also set `error` themselves. The first
// failure is therefore the one reported, and later options are skipped.
struct Applier {
  CKXTaskEdit& editor;
  const std::string& user;
  const std::string& issue;
  std::string error;

  // The option may be applied: its control belongs to a part the user may
  // change and to a section that is shown.
  bool Allowed(const char* option, int control, SecureType part) {
    if (!error.empty()) return false;
    // Each option belongs to either the creation part or the assigning part, and the editor
    // decides which of the two this user may change.
    const bool editable = part == kSecureCreation ? editor.IsCreationEditable() : editor.IsAssigningEditable();
    if (!editable) {
      error = user + " may not change the " + (part == kSecureCreation ? "creation" : "assigning") + " part of " +
              issue + " (" + option + ")";
      return false;
    }
    if (!editor.Control(control).visible) {
      error = "the layout of this issue's type hides " + std::string(option) + " (" + issue + ")";
      return false;
    }
    return true;
  }

  void Subject(const std::string& text) {
    if (!Allowed("--subject", kSubject, kSecureCreation)) return;
    editor.SetText(kSubject, text);
    editor.OnChangeSubject();
  }

  void Types(const std::string& list) {
    if (!Allowed("--type", kType, kSecureCreation)) return;
    const auto& items = editor.Control(kType).items;
    // Every tick starts cleared, so the list replaces the issue's types rather than adding to
    // them; "" unticks them all. Ids match ignoring ASCII case, and a repeated id ticks the same
    // item again.
    std::vector<bool> ticks(items.size(), false);
    for (const std::string& raw : SplitCommas(list)) {
      const std::string id = user_text::Trim(raw);
      if (id.empty()) continue;
      bool found = false;
      for (std::size_t i = 0; i < items.size(); ++i)
        if (Lower(items[i].id) == Lower(id)) ticks[i] = found = true;
      if (!found) {
        error = "no issue type with the id " + id;
        return;
      }
    }
    // Ticks are set only after every id has matched, so an unknown id leaves the types unchanged.
    for (std::size_t i = 0; i < ticks.size(); ++i) editor.SetItemChecked(kType, static_cast<int>(i), ticks[i]);
    editor.OnTypeChanged();
  }

  void Assign(const std::string& who) {
    // The chooser's control id comes from the editor, so the rights and visibility checks apply to
    // whichever control it uses for assignees.
    const int chooser = editor.AssigneeChooserId();
    if (!Allowed("--assign", chooser, kSecureAssigning)) return;
    const auto& items = editor.Control(chooser).items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // The add-new-user entry is skipped, so no argument can select it.
      if (items[i].id == KXTaskUserMap::kAddNewUserId) continue;
      // Matches either the id or the shown name, ignoring case; the first match in list order
      // wins.
      if (Lower(items[i].id) == Lower(who) || Lower(items[i].text) == Lower(who)) {
        editor.SetSelection(chooser, static_cast<int>(i));
        editor.OnAssignedChange();
        return;
      }
    }
    error = "no user or group " + who + " to assign the issue to";
  }

  void Priority(const std::string& word) {
    if (!Allowed("--priority", kPriority, kSecureCreation)) return;
    const std::string w = Lower(word);
    // The word becomes a selection index: low 0, normal 1, high 2. For example, "HIGH" lowers to
    // "high" and selects 2.
    const int position = w == "low" ? 0 : w == "normal" ? 1 : w == "high" ? 2 : -1;
    if (position < 0) {
      error = "--priority must be high, normal or low, not '" + word + "'";
      return;
    }
    editor.SetSelection(kPriority, position);
  }

  void Status(const std::string& code) {
    if (!Allowed("--status", kStatus, kSecureAssigning)) return;
    // The index of the matching code in kStatusCodes is the selection, compared ignoring case, so
    // "c" selects the same entry as "C".
    for (int i = 0; i < 5; ++i) {
      if (Lower(code) == Lower(kStatusCodes[i])) {
        editor.SetSelection(kStatus, i);
        editor.OnSelChangeStatus();
        return;
      }
    }
    error = "--status must be one of N, I, W, D, C, not '" + code + "'";
  }

  void Percent(const std::string& text) {
    if (!Allowed("--percent", kPercent, kSecureAssigning)) return;
    editor.SetText(kPercent, text);
    editor.OnChangePercentComplete();
  }

  void Date(const char* option, int control, const std::string& text, bool withTime) {
    // The reminder belongs to the assigning part, while start and due belong to the creation part.
    const SecureType part = control == kReminder ? kSecureAssigning : kSecureCreation;
    if (!Allowed(option, control, part)) return;
    const auto value = platform::ParseDateTimeText(text);
    // A colon is taken as the sign of a time, so --start and --due refuse any text that has one,
    // even if it parses.
    const bool hasTime = text.find(':') != std::string::npos;
    if (!value || (!withTime && hasTime)) {
      error = std::string(option) + " must be " + (withTime ? "YYYY-MM-DD HH:MM" : "YYYY-MM-DD") + " or empty, not '" +
              text + "'";
      return;
    }
    // A parsed value that is not above zero is stored as no date.
    const std::optional<double> date = *value > 0 ? std::optional<double>(*value) : std::nullopt;
    editor.SetDate(control, date);
    if (control == kReminder) {
      // The time control receives the same value as the reminder date before the reminder's change
      // handler runs.
      editor.SetDate(kTime, date);
      editor.OnDateTimeChangeReminder();
    }
  }

  void Text(const char* option, int control, SecureType part, const std::string& text) {
    if (!Allowed(option, control, part)) return;
    editor.SetText(control, text);
  }

  void Document(const std::string& id) {
    if (!Allowed("--document", kDocument, kSecureCreation)) return;
    const auto& items = editor.Control(kDocument).items;
    // An empty id clears the selection. Other ids must match exactly, case included, unlike type
    // ids.
    if (id.empty()) {
      editor.SetSelection(kDocument, -1);
      return;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].id == id) {
        editor.SetSelection(kDocument, static_cast<int>(i));
        return;
      }
    }
    error = "no document with the id " + id;
  }

  void Cleared(const std::string& word) {
    if (!Allowed("--cleared", kCleared, kSecureCreation)) return;
    const std::string w = Lower(word);
    if (w != "yes" && w != "no") {
      error = "--cleared must be yes or no, not '" + word + "'";
      return;
    }
    // "yes" ticks the box and "no" clears it, in any letter case.
    editor.SetCheck(kCleared, w == "yes" ? 1 : 0);
    editor.OnCleared();
  }
};

int RunEditor(const IssueEditOptions& o, bool existing, std::ostream& out, std::ostream& err) {
  std::string error;
  auto session = ClientSession::Open(o.base, o.user, error);
  if (!session) return Fail(err, error);
  // The block is checked before any editor is built, so a refused `new` touches nothing.
  if (!existing && session->Frame().IsNewIssueBlocked())
    return Fail(err, "the host blocks new issues in " + o.base);
  long record = -1;
  if (existing) {
    const IssueNumberLookup found = FindIssueByNumber(session->Issues(), o.issue);
    // A record of zero or less means no live issue has the number; MissingIssueText words the
    // reason.
    if (found.record <= 0) return Fail(err, MissingIssueText(found, o.issue) + " in " + o.base);
    record = found.record;
  }
  CommandLineServices services;
  // The services stay installed until RunEditor returns, so messages raised by OnInitDialog and by
  // OnOK both land in `services.error`.
  host::ScopedHostServices installed(services);
  CommandLineOwner owner;
  TaskEditParameters p;
  p.manager = &owner;
  p.table = session->Issues();
  p.record = record;
  p.existing = existing;
  p.currentUser = session->CurrentUser();
  p.clientName = o.base;
  p.showNow = false;
  CKXTaskEdit editor(std::move(p));
  if (!editor.OnInitDialog()) return Fail(err, "the issue editor cannot open without the host frame");
  // A new issue gets its identifier before any option is applied, and ReadNumber later looks it up
  // by that identifier.
  if (!existing) editor.SetTaskID(NewIssueIdentifier());
  // A message raised while opening stops the command before any option is applied.
  if (!services.error.empty()) return Fail(err, services.error);

  const std::string name = existing ? "issue " + user_text::Trim(o.issue) : std::string("a new issue");
  Applier apply{editor, session->CurrentUser(), name, {}};
  // The type first: it decides the sections and the roll-forward defaults.
  if (o.types) apply.Types(*o.types);
  if (o.number) apply.Text("--number", kNumber, kSecureCreation, *o.number);
  if (o.subject) apply.Subject(*o.subject);
  if (o.assign) apply.Assign(*o.assign);
  if (o.priority) apply.Priority(*o.priority);
  if (o.status) apply.Status(*o.status);
  if (o.percent) apply.Percent(*o.percent);
  if (o.start) apply.Date("--start", kStart, *o.start, false);
  if (o.due) apply.Date("--due", kDue, *o.due, false);
  if (o.reminder) apply.Date("--reminder", kReminder, *o.reminder, true);
  if (o.description) apply.Text("--description", kDescription, kSecureCreation, *o.description);
  if (o.resolution) apply.Text("--resolution", kResolution, kSecureAssigning, *o.resolution);
  if (o.document) apply.Document(*o.document);
  if (o.cleared) apply.Cleared(*o.cleared);
  // Returning before OnOK means the table is left unchanged.
  if (!apply.error.empty()) return Fail(err, apply.error);

  editor.OnOK();
  if (!services.error.empty()) return Fail(err, services.error);
  // Without a message but with a result other than IDOK, the save was refused for rights.
  if (editor.Result() != IDOK)
    return Fail(err, session->CurrentUser() + " may not change " + name + ": nothing was saved");
  // The number is read back after the save, so an edit that changed --number prints the new
  // number.
  out << ReadNumber(session->Issues(), editor.IssueId()) << '\n';
  return 0;
}

}  // namespace

// Usage errors exit with 2 before anything is opened: a blank subject is refused, as are the
// edit-only options.
int NewCommand(const IssueEditOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.subject || user_text::Trim(*options.subject).empty()) {
    err << kProgramName << ": new needs --subject\n";
    return 2;
  }
  if (options.resolution || options.cleared || options.number) {
    err << kProgramName << ": --resolution, --cleared and --number are for edit\n";
    return 2;
  }
  return RunEditor(options, false, out, err);
}

// Only a blank number is a usage error; an unknown number fails later in RunEditor with status 1.
int EditCommand(const IssueEditOptions& options, std::ostream& out, std::ostream& err) {
  if (user_text::Trim(options.issue).empty()) {
    err << kProgramName << ": edit needs the issue's number\n";
    return 2;
  }
  return RunEditor(options, true, out, err);
}

}  // namespace app

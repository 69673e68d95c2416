#include "app/commands_types.h"

#include <functional>
#include <ostream>

#include "app/client_session.h"
#include "app/commands.h"
#include "custom/type_dialog_texts.h"
#include "custom/types_list.h"
#include "host/host_services.h"
#include "window/task_manager.h"

namespace app {
namespace {

using namespace type_dialog;
using custom::CKXTaskTypeEdit;

int Fail(std::ostream& err, const std::string& message) {
  err << kProgramName << ": " << message << '\n';
  return 1;
}

int Usage(std::ostream& err, const std::string& message) {
  err << kProgramName << ": " << message << '\n';
  return 2;
}

// The dialogs' questions answered from the options; their messages kept for
// the error line.
class AnsweringServices : public host::ConsoleHostServices {
 public:
  AnsweringServices(const TypesEditOptions& options, std::ostream& err)
      : ConsoleHostServices(err), yes_(options.yes), overwrite_(options.overwrite) {}
  int MessageBox(const std::string& text, unsigned type, const std::string&) override {
    switch (type & host::MB_TYPEMASK) {
      case host::MB_YESNO:
        if (!yes_) refusal = text + " (answered No; --yes answers Yes)";
        return yes_ ? host::IDYES : host::IDNO;
      case host::MB_OKCANCEL:
        if (!overwrite_) refusal = text + " (answered Cancel; --overwrite answers OK)";
        return overwrite_ ? host::IDOK : host::IDCANCEL;
      default:
        refusal = text;
        return host::IDOK;
    }
  }
  std::string refusal;

 private:
  bool yes_, overwrite_;
};

// The type editor as the command line fills it: one OK, no second try.
struct FilledEditor : custom::TypesDialogUi {
  std::function<void(CKXTaskTypeEdit&)> fill;
  bool closed = false;
  bool RunTypeEditor(CKXTaskTypeEdit& editor) override {
    fill(editor);
    closed = editor.OnOK() == CKXTaskTypeEdit::OkResult::Closed;
    return closed;
  }
};

// "FLAG=yes|no" to the editor's check box; false for anything else.
bool ParseFlag(const std::string& text, int& controlId, bool& value) {
  static const std::pair<const char*, int> kFlags[] = {
      {"roll-forward", kRollForwardCheck}, {"retain", kRetainCheck}, {"allow-roll-forward", kAllowRollForwardCheck},
      {"allow-retain", kAllowRetainCheck}, {"review-note", kReviewNoteCheck}};
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return false;
  const std::string key = text.substr(0, equals), answer = text.substr(equals + 1);
  if (answer != "yes" && answer != "no") return false;
  for (const auto& [name, id] : kFlags) {
    if (key == name) {
      controlId = id;
      value = answer == "yes";
      return true;
    }
  }
  return false;
}

bool SelectId(custom::CKXTaskTypes& model, const std::string& id) {
  for (std::size_t row = 0; row < model.Rows().size(); ++row) {
    if (model.Rows()[row].id == id) {
      model.Select(static_cast<int>(row));
      return true;
    }
  }
  return false;
}

}  // namespace

int TypesEditCommand(const TypesEditOptions& options, std::ostream& out, std::ostream& err) {
  const int actions = options.add.has_value() + options.edit.has_value() + options.remove.has_value() +
                      (options.defaults ? 1 : 0);
  if (actions != 1) return Usage(err, "types-edit needs one of --add, --edit, --delete or --defaults");
  if (options.newId && !options.edit) return Usage(err, "--id renames a type and needs --edit");
  if (options.add && !options.name) return Usage(err, "--add needs --name");
  std::vector<std::pair<int, bool>> flags;
  for (const std::string& text : options.flags) {
    int id = 0;
    bool value = false;
    if (!ParseFlag(text, id, value)) {
      return Usage(err, "--set takes FLAG=yes|no, FLAG one of roll-forward, retain, allow-roll-forward, "
                        "allow-retain, review-note: " + text);
    }
    flags.emplace_back(id, value);
  }

  std::string error;
  auto session = ClientSession::Open(options.base, options.user, error);
  if (!session) return Fail(err, error);
  if (session->Frame().IsCustomizeBlocked()) return Fail(err, "customising is blocked for this client file");
  AnsweringServices answers(options, err);
  host::ScopedHostServices installed(answers);

  custom::CKXTaskTypes model(&session->CodeBase(), session->TaskManager().GetCountry());
  model.OnInitDialog();
  if (!model.CanEdit()) return Fail(err, session->CurrentUser() + " may not change the issue types");

  auto refused = [&](const std::string& otherwise) {
    return Fail(err, answers.refusal.empty() ? otherwise : answers.refusal);
  };
  FilledEditor editor;
  editor.fill = [&](CKXTaskTypeEdit& e) {
    if (options.add) e.SetId(*options.add);
    if (options.newId) e.SetId(*options.newId);
    if (options.name) e.SetName(*options.name);
    for (const auto& [id, value] : flags) e.SetCheck(id, value);
  };
  std::string done;
  const std::size_t rowsBefore = model.Rows().size();
  if (options.add) {
    model.OnAdd(editor);
    if (!editor.closed) return refused("the type was not added");
    done = "added type " + *options.add;
  } else if (options.edit) {
    if (!SelectId(model, *options.edit)) return Fail(err, "no issue type has the id \"" + *options.edit + "\"");
    model.OnEdit(editor);
    if (!editor.closed) return refused("the type was not changed");
    if (options.newId) done = "renamed type " + *options.edit + " to " + *options.newId;
    else if (options.edit->empty()) done = "changed the None type";
    else done = "changed type " + *options.edit;
  } else if (options.remove) {
    if (!SelectId(model, *options.remove)) return Fail(err, "no issue type has the id \"" + *options.remove + "\"");
    model.OnDelete(editor);
    if (model.Rows().size() == rowsBefore) return refused("the type was not deleted");
    done = "deleted type " + *options.remove;
  } else {
    model.OnDefaults();
    if (!answers.refusal.empty()) return refused("");
    done = "restored the default types";
  }
  answers.refusal.clear();
  if (!model.OnOK()) return refused("the issue types were not stored");
  out << done << '\n';
  return 0;
}

}  // namespace app

#pragma once
// The Add New User dialog as a presentation model: the state of its controls
// by control id, the handlers a view forwards user actions to, and the
// messages it shows through host::KXMessageBox. A view (or a test) sets a
// control's text with SetText and then calls the matching On... handler.

#include <map>
#include <string>

class KXTaskUserMap;

// Template, control ids, captions, limits and messages of the dialog.
namespace add_user_dialog {
inline constexpr int kTemplateId = 30022;
inline constexpr const char* kCaption = "Add New User";

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDHELP = 9;
inline constexpr int kUserId = 57164;
inline constexpr int kFullName = 57165;
inline constexpr int kInitials = 57166;

inline constexpr const char* kUserIdLabel = "&User ID (up to 20 characters):";
inline constexpr const char* kFullNameLabel = "&Full Name:";
inline constexpr const char* kInitialsLabel = "&Initials (for role completion):";
inline constexpr const char* kOkLabel = "OK";
inline constexpr const char* kCancelLabel = "Cancel";
inline constexpr const char* kHelpLabel = "Help";

// Longest texts, in characters.
inline constexpr int kUserIdLimit = 20;
inline constexpr int kFullNameLimit = 40;
inline constexpr int kInitialsLimit = 8;

inline constexpr const char* kEmptyIdMessage = "User ID cannot be empty";
inline constexpr const char* kDuplicateIdMessage = "Duplicate User ID - must be unique";
// Shown by the task manager when the new user cannot be written; %s is the id.
inline constexpr const char* kFailedToAddMessage = "Failed to add %s.";
}  // namespace add_user_dialog

class AddUserModel {
 public:
  struct Control {
    std::string label;
    std::string text;
    int limit = 0;  // longest text in characters; 0 for buttons
    bool enabled = true;
  };

  // `users` is the list that decides whether an id is a duplicate; it may be
  // null (then no id is a duplicate). Not owned; must outlive the model.
  explicit AddUserModel(const KXTaskUserMap* users);

  // Opens the dialog: empty fields, focus in the user id, OK disabled.
  void OnInitDialog();

  // Sets a control's text as the user typed it, cut to the control's limit
  // (whole characters). Unknown ids are ignored.
  void SetText(int controlId, const std::string& text);
  // A control's state; an unknown id reads as an empty, disabled control.
  const Control& GetControl(int controlId) const;
  const std::string& GetText(int controlId) const { return GetControl(controlId).text; }
  bool IsEnabled(int controlId) const { return GetControl(controlId).enabled; }
  // The control that has the focus.
  int GetFocus() const { return focus_; }

  // The user id changed: OK is enabled while the id, trimmed on the left, is
  // not empty.
  void OnChangeUserId();
  // The full name changed: when the initials still equal those derived from
  // the previous full name, they follow the new one; typed initials stay.
  void OnChangeFullName();
  // OK pressed. Trims the id; an empty id shows kEmptyIdMessage, a duplicate
  // shows kDuplicateIdMessage and empties the id; both keep the dialog open
  // with the focus on the id (false). True when the dialog may close.
  bool OnOK();

  // The results after OK, trimmed on the right.
  std::string UserId() const;
  std::string Initials() const;
  std::string FullName() const;

 private:
  Control& Mutable(int controlId);

  const KXTaskUserMap* users_;
  std::map<int, Control> controls_;
  std::string previousFullName_;
  int focus_ = add_user_dialog::kUserId;
};

// Shows the dialog for a model and reports how it ended: the desktop host's
// view, or a test's script. The model comes initialised (OnInitDialog has
// run). Run returns true when the dialog ended with OK, that is, when the
// model's OnOK answered true; false for Cancel or closing the window.
class AddUserDialogRunner {
 public:
  virtual ~AddUserDialogRunner() = default;
  virtual bool Run(AddUserModel& model) = 0;
};

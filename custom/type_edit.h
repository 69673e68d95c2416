#pragma once
// CKXTaskTypeEdit: the model of the type editor ("Edit Type", or "Add Type"
// when adding), which edits one issue type of a working copy of the
// catalogue: its id, name, flags and editor layout. An empty original id
// edits the None type, whose flags live under "tasks/typenone" and which has
// no id or name of its own. Nothing here reaches the host: the Issue Types
// list (types_list.h) hands the working copy back on its own OK.

#include <string>
#include <string_view>

#include "custom/issue_types.h"
#include "host/settings_collection.h"

namespace custom {

// Shows the layout sheet of one type over its sixteen section flags; the
// desktop shows the sheet, tests answer it.
class TypeLayoutEditor {
 public:
  virtual ~TypeLayoutEditor() = default;
  // `typeId` is the id as entered (empty for the None type). True on OK, with
  // the flags changed in `settings`; false leaves them as they were.
  virtual bool EditLayout(std::string_view typeId, TypeSettings& settings) = 0;
};

class CKXTaskTypeEdit {
 public:
  // `catalogue` (not owned, may be null: nothing is read or written) is the
  // working copy of the shared views block.
  CKXTaskTypeEdit(std::string originalId, host::CXMLValueCollection* catalogue, bool addMode, bool canEdit);

  // The rename log of the list dialog (not owned, may stay unset): a rename
  // is recorded there so that the issues follow on the list's OK.
  void SetRenameLog(host::CXMLValueCollection* renameLog) { renameLog_ = renameLog; }

  // Reads the type into the controls and sets what is enabled.
  void OnInitDialog();

  const std::string& Title() const { return title_; }
  bool IsAddMode() const { return addMode_; }
  bool IsNoneType() const { return noneType_; }
  bool CanEdit() const { return canEdit_; }
  const std::string& OriginalId() const { return originalId_; }

  // The Id and Type boxes. Setting the id re-checks the Layout button. An id
  // longer than the type field (two bytes) is refused by OK.
  const std::string& GetId() const { return id_; }
  void SetId(std::string_view id);
  const std::string& GetName() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }
  // The five check boxes by control id (type_dialog_texts.h).
  bool GetCheck(int controlId) const;
  void SetCheck(int controlId, bool checked);
  bool IsEnabled(int controlId) const;
  const TypeSettings& Settings() const { return settings_; }

  // The Layout button: the sheet edits the layout flags, stored by OK.
  bool OnLayout(TypeLayoutEditor& sheet);

  enum class OkResult {
    Closed,      // written into the working copy; the dialog ends with OK
    Stay,        // refused or not confirmed; the dialog stays open
    StayOnId,    // the id is taken: the view focuses the Id box and selects it
  };
  // Validates and writes (questions and messages go through the host's
  // message box).
  OkResult OnOK();

 private:
  void ReadFlags(const std::string& path);
  void WriteFlags(const std::string& path);
  void WriteType(const std::string& path, bool withId);
  void LogRename(const std::string& newId);

  std::string originalId_;
  host::CXMLValueCollection* catalogue_;
  host::CXMLValueCollection* renameLog_ = nullptr;
  bool addMode_;
  bool noneType_;
  bool canEdit_;
  std::string title_;
  int originalIndex_ = -1;  // the element the type had when the dialog opened
  std::string id_;
  std::string name_;
  TypeSettings settings_;
};

}  // namespace custom

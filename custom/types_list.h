#pragma once
// CKXTaskTypes: the model of the Issue Types list, which adds, edits, deletes
// and restores the issue types of a client file. It works on a working copy
// of the shared views block (the catalogue) and a rename log; OK hands the
// copy back to the host and then moves the issues of renamed types. Deleting
// a type that is in use clears it from the issues and documents at once,
// and Cancel does not bring those references back.

#include <optional>
#include <string>
#include <vector>

#include "custom/issue_types.h"
#include "custom/type_edit.h"
#include "custom/type_references.h"
#include "host/settings_collection.h"

struct CODE4;

namespace custom {

// What the list dialog shows besides itself: the type editor, run modally,
// and the beep of a command that needs a selected row.
class TypesDialogUi {
 public:
  virtual ~TypesDialogUi() = default;
  // Runs the editor; true when it closed with OK.
  virtual bool RunTypeEditor(CKXTaskTypeEdit& editor) = 0;
  virtual void Beep() {}
};

class CKXTaskTypes {
 public:
  // `context` (not owned, may be null) is the session the issue and
  // document tables are open in; without it a type in use cannot be
  // deleted and renames reach no issue.
  CKXTaskTypes(CODE4* context, std::string country, TypeReferenceTables tables = {});

  // Opening: the working copy of the host's shared views block, the
  // can-edit flag from the host's rights, the list and an empty rename log.
  void OnInitDialog();

  // The rows: the None type first (empty id, "None"), then the catalogue.
  const std::vector<TypeListItem>& Rows() const { return rows_; }
  int GetSelection() const { return selection_; }
  void Select(int row) { selection_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1; }
  bool CanEdit() const { return canEdit_; }
  // The Add, Edit, Delete and Defaults buttons (type_dialog_texts.h).
  bool IsEnabled(int buttonId) const;

  // A button or a context-menu command; false for an unknown id.
  bool OnCommand(int commandId, TypesDialogUi& ui);
  void OnAdd(TypesDialogUi& ui);
  void OnEdit(TypesDialogUi& ui);
  void OnDelete(TypesDialogUi& ui);
  void OnDefaults();
  // Edits the row double-clicked; adds when it is no row (-1).
  void OnDblclkTypeList(int row, TypesDialogUi& ui);

  // The context menu over the list: which command is the default and
  // which are enabled.
  struct ContextMenu {
    int defaultCommand = 0;
    bool add = true, edit = true, remove = true, defaults = true;
  };
  ContextMenu OnContextMenu() const;

  // Hands the catalogue back to the host and moves the issues of renamed
  // types. False, with the dialog to stay open, when the host refuses the
  // block (the user is told); a failure while moving issues is reported and
  // the dialog still closes, the catalogue being stored.
  bool OnOK();

  // Applies the rename log to the issue table: every issue of an original
  // id, alone or in a list of several types, gets the new id. Returns the
  // number of issues changed, -1 when renames are pending and the issue
  // table cannot be opened. Database errors raise CDBException.
  int UpdateTypeReferences();

  const host::CXMLValueCollection* Working() const { return working_ ? &*working_ : nullptr; }
  const host::CXMLValueCollection& RenameLog() const { return renameLog_; }

  void PopulateList();

 private:
  const TypeListItem* Selected() const;
  void SelectId(const std::string& id);
  bool CanChangeCatalogue() const { return canEdit_ && working_.has_value(); }

  CODE4* context_;
  std::string country_;
  TypeReferenceTables tables_;
  std::optional<host::CXMLValueCollection> working_;
  host::CXMLValueCollection renameLog_;
  bool canEdit_ = true;
  std::vector<TypeListItem> rows_;
  int selection_ = -1;
};

}  // namespace custom

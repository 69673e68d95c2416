#pragma once
// The user columns of the issue grids: "createdby", "clearedby" and
// "completeby" show a user's name (CKXUserField); "assignedto" is a list of
// the users and groups an issue can be assigned to (CKXUserComboField).

#include <string>
#include <utility>
#include <vector>

#include "grid/browse_field.h"

class TaskGridHost;

class CKXUserField : public grid::CBrowseField {
 public:
  explicit CKXUserField(TaskGridHost* manager = nullptr, std::string fieldName = "createdby",
                        std::string caption = "Created By", unsigned flags = grid::kFieldReadOnly)
      : grid::CBrowseField(std::move(fieldName), std::move(caption), grid::FieldKind::Text, flags),
        manager_(manager) {}
  std::string GetText(grid::CDataSet& data) const override;
  // The text shown for a stored id: with a manager, the user's name from the
  // user map, else the alternate long name of the trimmed, upper-cased id,
  // else the id; without one, the id as stored.
  std::string DisplayText(const std::string& id) const;

 private:
  TaskGridHost* manager_;
};

class CKXUserComboField : public grid::CBrowseField {
 public:
  struct Item {
    std::string id;
    std::string label;
  };

  // `blankItem`: the list starts with an empty item and leaves out
  // Everyone, None and "Add new user...".
  explicit CKXUserComboField(TaskGridHost* manager = nullptr, bool blankItem = false,
                             std::string caption = "Assigned To")
      : grid::CBrowseField("assignedto", std::move(caption), grid::FieldKind::Combo,
                           grid::kFieldMustLoad | grid::kFieldSelectOnly),
        manager_(manager),
        blankItem_(blankItem) {
    Fill();
  }

  // --- The grid's hooks ----------------------------------------------------
  std::string GetText(grid::CDataSet& data) const override;
  grid::SortKey GetSortKey(grid::CDataSet& data) const override;
  // Before the cell's list opens: fills it when empty, lists the value and
  // remembers it for a cancelled "Add new user...".
  void PrepareList(grid::CDataSet& data) override;
  // The value the cell stores for the chosen item: "Add new user..." runs
  // the new-user dialog and stores the new user, or keeps the value from
  // before when the dialog is cancelled.
  std::string ToStoredText(const std::string& editText) const override;

  // Fills the list from the process-wide user map, in map order (the name,
  // or the id when it has none), then the extra items kept for ids of
  // removed users.
  void Fill();
  const std::vector<Item>& Items() const { return items_; }
  // Index of the item with this id (no case), or -1.
  int IndexOf(const std::string& id) const;

  // The cell text of a value: its label when listed; a group id's name
  // followed by " (Group)"; else the alternate long name, else the id.
  std::string CellText(const std::string& id) const;
  // A value that is not in the list (a removed user's id) is added as an
  // extra item (id, id), so that it is shown and can be kept.
  void EnsureListed(const std::string& id);

  // The list drops down for the cell's value: the selection is remembered
  // for a cancelled "Add new user...", and a value not in the list is added.
  void DropDown(const std::string& currentId);
  // The user chose item `index`; answers the id the cell takes. Choosing
  // "Add new user..." runs the manager's new-user dialog: on success the
  // list is reloaded and the new user chosen (the first item when it is not
  // found); on cancel the value from before the drop-down comes back.
  // Without a manager the first item is chosen.
  std::string Choose(int index);
  // Refills the list keeping the chosen value (added again when missing).
  void Reload(const std::string& currentId);

  // The sort key of a value: Everyone and None sort first by their place in
  // the list (4 bytes, big-endian; 0x7FFFFFFF minus the place descending);
  // others by the locale sort key of their label; values not in the list by
  // the id itself.
  std::string SortKey(const std::string& id, bool descending) const;

 private:
  void AddItem(const std::string& id, const std::string& label);
  // Hands the list to the grid's combo items.
  void Publish();

  TaskGridHost* manager_;
  bool blankItem_;
  std::vector<Item> items_;
  std::vector<Item> extras_;
  std::string savedSelection_;
};

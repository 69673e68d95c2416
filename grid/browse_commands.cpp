// The grid's commands and the menus it adds to.
#include "grid/browse.h"
#include "grid/data_set.h"

namespace grid {

// --- Commands --------------------------------------------------------------

bool CBrowse::ExecuteCommand(unsigned id) {
  // A target registered for the id gets the command first; the grid's own OnCommand runs when
  // there is none or it declines.
  CommandTarget* target = commands_.Find(id);
  if (target && target->OnCommand(id)) return true;
  return OnCommand(id);
}

// An id that neither the target nor the grid handles comes back disabled.
CommandUI CBrowse::UpdateCommand(unsigned id) {
  CommandUI ui;
  CommandTarget* target = commands_.Find(id);
  if (target && target->OnUpdateCommand(id, ui)) return ui;
  if (!OnUpdateCommand(id, ui)) ui.enabled = false;
  return ui;
}

void CBrowse::AddBodyMenuItems(Menu& menu, int) {
  // The default-constructed entries sit between the item groups. The Export entry has id 0 and
  // carries two nested items.
  menu.push_back({ID_EDIT_CUT, "Cu&t", {}});
  menu.push_back({ID_EDIT_COPY, "&Copy", {}});
  menu.push_back({ID_EDIT_PASTE, "&Paste", {}});
  menu.push_back({});
  menu.push_back({ID_EDIT_DELETE_LINE, "&Delete", {}});
  menu.push_back({ID_EDIT_SELECT_ALL, "Select &All", {}});
  menu.push_back({});
  menu.push_back({0, "E&xport", {{ID_EXPORT_CSV, "To &CSV...", {}}, {ID_EXPORT_EXCEL, "To &Excel Workbook...", {}}}});
}

// Passes 0 for the int argument, which AddBodyMenuItems ignores.
void CBrowse::AddMenuItems(Menu& menu) { AddBodyMenuItems(menu, 0); }

bool CBrowse::IsFieldSelectOnly() {
  CBrowseField* field = GetColumn(current_.column);
  return field && field->Has(kFieldSelectOnly);
}

bool CBrowse::OnCommand(unsigned id) {
  switch (id) {
    case ID_EDIT_COPY: CopyRecords(); return true;
    case ID_EDIT_CUT: CutRecords(); return true;
    case ID_EDIT_PASTE: PasteRecords(); return true;
    // Returns true even when read-only, so the command is taken and not passed on.
    case ID_EDIT_DELETE_LINE:
      if (!IsReadOnly()) DeleteSelectedRows();
      return true;
    case ID_EDIT_SELECT_ALL: SelectAll(); return true;
    case ID_EDIT_FIND:
      observers_.FindRequested();
      return true;
    // Clearing writes an empty text through SetCellText, so it passes the same checks and
    // transaction as a typed edit.
    case ID_EDIT_CLEAR:
      if (current_.position >= 0 && IsCellEditable(current_.position, current_.column))
        SetCellText(current_.position, current_.column, "");
      return true;
    default: return false;
  }
}

bool CBrowse::OnUpdateCommand(unsigned id, CommandUI& ui) {
  // True only when there are rows and either a selection or a current row.
  bool rows = GetRowCount() > 0 && (selection_.Count() > 0 || current_.position >= 0);
  switch (id) {
    // Copy and cut need a writer, and paste needs a reader, both given through SetClipboard.
    case ID_EDIT_COPY: ui.enabled = rows && clipboard_.writer != nullptr; return true;
    case ID_EDIT_CUT: ui.enabled = rows && !IsReadOnly() && clipboard_.writer != nullptr; return true;
    case ID_EDIT_PASTE: ui.enabled = !IsReadOnly() && clipboard_.reader != nullptr; return true;
    case ID_EDIT_DELETE_LINE: ui.enabled = rows && !IsReadOnly(); return true;
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_FIND: ui.enabled = GetRowCount() > 0; return true;
    case ID_EDIT_CLEAR:
      ui.enabled = !IsReadOnly() && current_.position >= 0 && IsCellEditable(current_.position, current_.column);
      return true;
    case ID_EXPORT_CSV:
    case ID_EXPORT_EXCEL: ui.enabled = GetColumnCount() > 0; return true;
    default: return false;
  }
}

// An empty writer or reader disables the commands that need it, as OnUpdateCommand checks.
void CBrowse::SetClipboard(ClipboardWriter writer, ClipboardReader reader) {
  clipboard_.writer = std::move(writer);
  clipboard_.reader = std::move(reader);
}

}  // namespace grid

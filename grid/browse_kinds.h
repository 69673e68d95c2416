#pragma once
// The grid flavours a module derives from:
//  - CEditBrowse: edited in place (the insert row, cell edits, deletes);
//  - CSelectBrowse: an editable grid whose rows are chosen by mouse and keys
//    for commands over several rows;
//  - CListBrowse: a list, read-mostly, with no insert row, that shows cell
//    tooltips when the mouse rests on a cell.

#include "grid/browse.h"

namespace grid {

class CEditBrowse : public CBrowse {};

class CSelectBrowse : public CEditBrowse {};

class CListBrowse : public CBrowse {
 public:
  CListBrowse() { SetInsertRowText({}); }
  // A row was chosen (Enter or a double-click) in lookup use.
  virtual void HandleLookupChoice() { OnEditto(); }
};

}  // namespace grid

/*
 * Edits one view held in a pair of shared and personal collections. The constructor reads the view
 * from the block it was opened in, or starts a new view with default columns. Name and id changes
 * cut the text, and while the id is automatic it is derived from the name. Value buttons go
 * through a ViewValueEditors to replace the filter, grouping, sort or columns text. OnOK refuses
 * empty columns and id clashes, naming the control to focus, and otherwise saves the view and
 * records its new index.
 */
#include "custom/view_edit.h"

#include "host/host_services.h"

namespace custom {

using namespace view_edit;

namespace {

// Keeps at most kViewTextLimit characters; shorter text is returned unchanged.
std::string Cut(std::string_view text) { return std::string(text.substr(0, kViewTextLimit)); }

// Replaces the first "%s"; e.g. id "bugs" with kDuplicateIdFormat gives "A view with the
// identifier 'bugs' already exists."
std::string FormatId(std::string_view format, std::string_view id) {
  const std::size_t at = format.find("%s");
  return std::string(format.substr(0, at)) + std::string(id) + std::string(format.substr(at + 2));
}

}  // namespace

CKXTaskViewEdit::CKXTaskViewEdit(host::CXMLValueCollection& sharedViews, host::CXMLValueCollection& personalViews,
                                 int index, bool shared)
    : sharedViews_(sharedViews), personalViews_(personalViews), index_(index), sharedAsOpened_(shared),
      shared_(shared), newView_(index < 0) {
  if (newView_) {
    automaticId_ = true;
    view_.columns = kNewViewColumns;
    return;
  }
  const host::CXMLValueCollection& block = Block(shared);
  const std::string path = ViewElementPath(index);
  view_.name = block.GetValue(path + std::string(kViewNameKey));
  view_.filter = block.GetValue(path + std::string(kViewFilterKey));
  view_.grouping = block.GetValue(path + std::string(kViewGroupingKey));
  view_.sort = block.GetValue(path + std::string(kViewSortKey));
  view_.columns = block.GetValue(path + std::string(kViewColumnsKey));
  // A stored view with no id gets one derived from its name and made unique across both blocks;
  // its id then keeps following the name.
  if (block.ValueExists(path + std::string(kViewIdKey))) {
    view_.id = block.GetValue(path + std::string(kViewIdKey));
  } else {
    view_.id = FindUniqueId(MakeSafeTabID(view_.name), sharedViews_, personalViews_);
    automaticId_ = true;
  }
  // OnOK checks for clashes only when the id differs from this one.
  idAsOpened_ = view_.id;
}

void CKXTaskViewEdit::OnNameChanged(std::string_view name) {
  view_.name = Cut(name);
  // The derived id is cut to the same limit as typed text.
  if (automaticId_) view_.id = Cut(FindUniqueId(MakeSafeTabID(view_.name), sharedViews_, personalViews_));
}

void CKXTaskViewEdit::OnIdChanged(std::string_view id) {
  view_.id = Cut(id);
  automaticId_ = false;
}

const std::string& CKXTaskViewEdit::Value(ViewValue which) const {
  // The const accessor reuses the switch in MutableValue and hands its result back as a const
  // reference.
  return const_cast<CKXTaskViewEdit*>(this)->MutableValue(which);
}

std::string& CKXTaskViewEdit::MutableValue(ViewValue which) {
  switch (which) {
    case ViewValue::Filter: return view_.filter;
    case ViewValue::Grouping: return view_.grouping;
    case ViewValue::Sort: return view_.sort;
    case ViewValue::Columns: break;
  }
  // Columns, and any value outside the enum, map to the columns text.
  return view_.columns;
}

bool CKXTaskViewEdit::OnValueButton(ViewValue which, ViewValueEditors& editors) {
  // The editor works on a copy, so a cancelled editor leaves the view unchanged.
  std::string value = Value(which);
  if (!editors.Edit(which, value)) return false;
  MutableValue(which) = std::move(value);
  return true;
}

bool CKXTaskViewEdit::IdTaken(bool sharedBlock, std::string_view id) const {
  const host::CXMLValueCollection& block = Block(sharedBlock);
  const int count = block.GetArrayCount(kViewsArray);
  for (int position = 0; position < count; ++position) {
    const int element = block.GetArrayElementIndex(kViewsArray, position);
    // Skips the edited view's own entry, but only in the block it was opened in and only for an
    // existing view.
    if (!newView_ && sharedBlock == sharedAsOpened_ && element == index_) continue;  // the view itself
    // Ids compare exactly, so letter case matters.
    if (block.GetValue(ViewElementPath(element) + std::string(kViewIdKey)) == id) return true;
  }
  return false;
}

bool CKXTaskViewEdit::OnOK() {
  if (view_.columns.empty()) {
    host::KXMessageBox(std::string(kNoColumnsMessage), host::MB_OK);
    focus_ = kColumnsButton;
    return false;
  }
  // The message is built once and shared by both duplicate checks.
  const std::string duplicate = FormatId(kDuplicateIdFormat, view_.id);
  // A changed id must be free in both blocks: a second view with the same id
  // in its own block would never show as a tab.
  if (!view_.id.empty() && view_.id != idAsOpened_ && (IdTaken(!shared_, view_.id) || IdTaken(shared_, view_.id))) {
    host::KXMessageBox(duplicate, host::MB_OK | host::MB_ICONEXCLAMATION);
    focus_ = kIdEdit;
    return false;
  }
  // Moving to the other block: only a default view may join a view of the
  // same id there.
  if (!newView_ && shared_ != sharedAsOpened_ && IdTaken(shared_, view_.id) && !IsDefaultViewId(view_.id)) {
    host::KXMessageBox(duplicate, host::MB_OK | host::MB_ICONEXCLAMATION);
    // Resets the shared state so the check box again shows the block the view came from.
    shared_ = sharedAsOpened_;
    focus_ = kSharedCheck;
    return false;
  }
  // A new view passes -1. The result is the view's index after saving, and a negative value means
  // the save was refused.
  const int saved = SaveEditedView(sharedViews_, personalViews_, newView_ ? -1 : index_, sharedAsOpened_, shared_,
                                   view_);
  if (saved < 0) return false;
  index_ = saved;
  return true;
}

}  // namespace custom

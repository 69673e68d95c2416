// The issue editor: the lists of its choosers (status, priority, assignee, type, document).
#include "edit/task_edit.h"

#include <algorithm>

#include "custom/issue_types.h"
#include "store/codebase_rowset.h"
#include "users/assignee_display.h"
#include "users/task_user_map.h"
#include "users/user_directory.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"

using namespace task_edit;
using user_text::EqualsNoCase;
using user_text::Trim;

// --- Lists ---------------------------------------------------------------------------

void CKXTaskEdit::PopulateStatus() {
  // The list is rebuilt on each call, and an entry's number is its position. A selection index i
  // therefore maps straight back to kStatusCodes[i], which LoadRecordFields and SaveAssigningPage
  // both rely on.
  EditControl& c = Ctl(kStatus);
  c.items.clear();
  for (int i = 0; i < 5; ++i) c.items.push_back({kStatusTexts[i], i, kStatusCodes[i]});
}

void CKXTaskEdit::PopulatePriority() {
  EditControl& c = Ctl(kPriority);
  c.items.clear();
  // Low and high priority get their icons, while the middle (normal) entry gets 0 in the icon
  // slot.
  const int icons[] = {kIconLow, 0, kIconHigh};
  for (int i = 0; i < 3; ++i) c.items.push_back({kPriorityTexts[i], i, kPriorityCodes[i], false, icons[i]});
}

void CKXTaskEdit::PopulateUsers(const std::string& assignee) {
  // Only one of the two assignee choosers is visible at a time, chosen by plainAssigneeChooser_.
  // The list is filled into whichever one AssigneeChooserId returns.
  Ctl(kAssignedPlain).visible = plainAssigneeChooser_;
  Ctl(kAssignedGrouped).visible = !plainAssigneeChooser_;
  EditControl& c = Ctl(AssigneeChooserId());
  c.items.clear();
  c.selection = -1;
  const KXTaskUserMap* users = UserDirectory::Process().Map();
  // Without a manager or a user map, the chooser stays empty with selection -1, and
  // assigneeTouched_ is left as it was.
  if (!params_.manager || !users) return;
  for (long i = 0; i < users->Count(); ++i) {
    std::string id, name;
    // Entries that GetAt refuses are skipped. An item's number is its index in the map, which can
    // then differ from its position in the chooser.
    if (!users->GetAt(i, id, name)) continue;
    c.items.push_back({name, i, id});
  }
  const std::string wanted = Trim(assignee);
  // A blank assignee selects the last item whose id is kEveryoneId, if there is one. The grouped
  // chooser is then marked touched (1), which SaveAssigningPage accepts as leave to write an
  // assignee.
  if (wanted.empty()) {
    for (std::size_t i = 0; i < c.items.size(); ++i)
      if (c.items[i].id == KXTaskUserMap::kEveryoneId) c.selection = static_cast<int>(i);
    if (!plainAssigneeChooser_) assigneeTouched_ = 1;
    return;
  }
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    if (EqualsNoCase(c.items[i].id, wanted)) {
      c.selection = static_cast<int>(i);
      return;
    }
  }
  // An assignee that is not in the list is still shown. An id starting with kGroupPrefix is named
  // by its trimmed remainder plus kGroupSuffix; anything else gets GetAssigneeDisplayName's text.
  // The entry is appended and selected, so the stored value stays chosen.
  const std::string_view prefix = KXTaskUserMap::kGroupPrefix;
  std::string name = wanted.compare(0, prefix.size(), prefix) == 0
                         ? Trim(std::string_view(wanted).substr(prefix.size())) + KXTaskUserMap::kGroupSuffix
                         : GetAssigneeDisplayName(wanted);
  c.items.push_back({name, static_cast<long>(c.items.size()), wanted});
  c.selection = static_cast<int>(c.items.size()) - 1;
}

void CKXTaskEdit::PopulateType(const std::string& typeText, const std::vector<std::string>& listedIds) {
  EditControl& c = Ctl(kType);
  c.items.clear();
  c.selection = -1;
  // Without a catalogue the chooser is left empty. The early return also skips the reset of
  // typeTicksChanged_.
  if (!hasCatalogue_) return;
  // An item's number is the type's element index in the catalogue, not its position in this list.
  for (const custom::TypeListItem& t : custom::ListIssueTypes(catalogue_))
    c.items.push_back({t.name, t.elementIndex, t.id});
  const std::string type = Trim(typeText);
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    EditListItem& item = c.items[i];
    // For the kMultipleTypes marker, every type whose id appears in listedIds (trimmed, case
    // ignored) is ticked, and nothing is selected. Otherwise only matching items are ticked, and
    // the selection ends on the last match.
    if (type == custom::kMultipleTypes) {
      item.checked = std::any_of(listedIds.begin(), listedIds.end(),
                                 [&](const std::string& id) { return EqualsNoCase(Trim(id), item.id); });
    } else if (!type.empty() && EqualsNoCase(type, item.id)) {
      item.checked = true;
      c.selection = static_cast<int>(i);
    }
  }
  // Cleared after filling, so that a fresh load counts as no change to the type ticks when OnOK
  // checks it.
  typeTicksChanged_ = false;
}

void CKXTaskEdit::PopulateDocuments(const std::string& documentId) {
  EditControl& c = Ctl(kDocument);
  c.items.clear();
  c.selection = -1;
  // The chooser counts as available only if the "SH" rowset opens. A database exception while
  // reading makes it unavailable again, but the items read so far stay in the list.
  hasDocumentChooser_ = false;
  if (params_.table) {
    try {
      CodeBaseRowset::Rowset documents(d4code(params_.table), "SH");
      hasDocumentChooser_ = documents.IsOpen();
      for (bool more = hasDocumentChooser_ && documents.MoveFirst(); more && !documents.IsEOF();
           more = documents.MoveNext()) {
        if (documents.IsDeleted()) continue;
        const std::string id = documents.GetValue("kxguid", true).ToString();
        if (id.empty()) continue;
        std::string text = documents.GetValue("schedule", true).ToString();
        const std::string description = documents.GetValue("sch_desc", true).ToString();
        // Schedule and description are joined with a space: "A1" and "Roof" give "A1 Roof", and a
        // description alone gives "Roof". The id is shown only when both are blank.
        if (!description.empty()) text += (text.empty() ? "" : " ") + description;
        c.items.push_back({text.empty() ? id : text, static_cast<long>(c.items.size()), id});
      }
    } catch (const CDBException&) {
      hasDocumentChooser_ = false;
    }
  }
  const std::string wanted = Trim(documentId);
  // A wanted document that is not listed is appended with its id as its text and then selected,
  // even when the chooser is unavailable.
  if (!wanted.empty()) {
    auto it = std::find_if(c.items.begin(), c.items.end(), [&](const EditListItem& i) { return i.id == wanted; });
    if (it == c.items.end()) {
      c.items.push_back({wanted, static_cast<long>(c.items.size()), wanted});
      it = c.items.end() - 1;
    }
    c.selection = static_cast<int>(it - c.items.begin());
  }
  // The control's text is the chosen document's id, not its shown text; SaveCreationPage trims it
  // and writes it as docid.
  c.text = c.selection >= 0 ? c.items[c.selection].id : std::string();
}

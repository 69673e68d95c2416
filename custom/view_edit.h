#pragma once
// The view editor ("Edit View", or "New View" for a new view): a view's name,
// identifier, block (shared or personal) and its filter, grouping, sort and
// column texts, each opened in its own value editor. It edits the two views
// collections it is given; OK writes the view into them, Cancel leaves them
// as they were. Handing the blocks to the host is the caller's.

#include <string>
#include <string_view>

#include "custom/views.h"
#include "host/settings_collection.h"

namespace custom {

namespace view_edit {
inline constexpr std::string_view kEditTitle = "Edit View";
inline constexpr std::string_view kNewTitle = "New View";
inline constexpr int kNameEdit = 1010;
inline constexpr int kIdEdit = 1011;
inline constexpr int kSharedCheck = 1100;
inline constexpr int kFilterButton = 1421;
inline constexpr int kGroupingButton = 1422;
inline constexpr int kSortButton = 1423;
inline constexpr int kColumnsButton = 1424;
inline constexpr int kFilterText = 1014;
inline constexpr int kGroupingText = 1015;
inline constexpr int kSortText = 1016;
inline constexpr int kColumnsText = 1017;
inline constexpr std::string_view kNameCaption = "Name:";
inline constexpr std::string_view kIdCaption = "Identifier:";
inline constexpr std::string_view kSharedCaption = "Make this view available to everyone";
inline constexpr std::string_view kFilterCaption = "&Filter...";
inline constexpr std::string_view kGroupingCaption = "&Grouping...";
inline constexpr std::string_view kSortCaption = "&Sort...";
inline constexpr std::string_view kColumnsCaption = "&Columns...";
inline constexpr std::string_view kNoColumnsMessage = "You cannot create a view with no columns.";
inline constexpr std::string_view kDuplicateIdFormat = "A view with the identifier '%s' already exists.";
// The columns a new view starts with.
inline constexpr std::string_view kNewViewColumns = "type;docid;id;subject;assignedto;dueon;status;";
}  // namespace view_edit

// The four values a view editor opens a value editor on.
enum class ViewValue { Filter, Grouping, Sort, Columns };

// Opens the value editors (the dialogs on screen; a script in tests).
class ViewValueEditors {
 public:
  virtual ~ViewValueEditors() = default;
  // Edits `value` in the editor of `which`; true with the new text in
  // `value` on OK, false (and `value` unchanged) on Cancel.
  virtual bool Edit(ViewValue which, std::string& value) = 0;
};

class CKXTaskViewEdit {
 public:
  // Opens view `index` of the block named by `shared` (index -1: a new view
  // in that block). The collections are not owned and must outlive the editor.
  CKXTaskViewEdit(host::CXMLValueCollection& sharedViews, host::CXMLValueCollection& personalViews, int index,
                  bool shared);

  std::string_view Title() const { return newView_ ? view_edit::kNewTitle : view_edit::kEditTitle; }
  bool IsNew() const { return newView_; }

  // --- The controls ------------------------------------------------------
  const std::string& Name() const { return view_.name; }
  const std::string& Id() const { return view_.id; }
  bool Shared() const { return shared_; }
  const std::string& Filter() const { return view_.filter; }
  const std::string& Grouping() const { return view_.grouping; }
  const std::string& Sort() const { return view_.sort; }
  const std::string& Columns() const { return view_.columns; }
  // True while the identifier follows the name.
  bool AutomaticId() const { return automaticId_; }

  // The user changed the name (cut to 150 characters); with automatic ids
  // the identifier becomes FindUniqueId(MakeSafeTabID(name)).
  void OnNameChanged(std::string_view name);
  // The user changed the identifier (cut to 150 characters); from now on
  // the identifier no longer follows the name.
  void OnIdChanged(std::string_view id);
  void OnSharedChanged(bool shared) { shared_ = shared; }
  // A value button: opens the value's editor on the current text and takes
  // the new text on OK. False when the editor was cancelled.
  bool OnValueButton(ViewValue which, ViewValueEditors& editors);
  // The text of one value.
  const std::string& Value(ViewValue which) const;

  // --- OK ------------------------------------------------------------------
  // Checks and stores the view. False when it was refused (the message was
  // shown; FocusControl() names the control to focus, with its text
  // selected), true when the view was written into the collections.
  bool OnOK();
  int FocusControl() const { return focus_; }

  // After OK: where the view is now.
  int Index() const { return index_; }

 private:
  // True when a view other than this one has `id` in the block (exact).
  std::string& MutableValue(ViewValue which);
  bool IdTaken(bool sharedBlock, std::string_view id) const;
  host::CXMLValueCollection& Block(bool sharedBlock) const { return sharedBlock ? sharedViews_ : personalViews_; }

  host::CXMLValueCollection& sharedViews_;
  host::CXMLValueCollection& personalViews_;
  int index_;
  bool sharedAsOpened_;
  bool shared_;
  bool newView_;
  bool automaticId_ = false;
  std::string idAsOpened_;
  ViewDefinition view_;
  int focus_ = view_edit::kNameEdit;
};

}  // namespace custom

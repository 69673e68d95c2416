#pragma once
// Saved views: the array "tasks/views" of the shared block (seen by every
// user) and of the personal block (the current user's own). A view is named
// by its element index and a shared flag (1 shared, 0 personal).
//
// The operations on the collections work on blocks the caller wrapped; the
// operations named after the Issues window's commands fetch the block from
// the host frame, change it and hand it back, and leave the question before
// and the reload of the tabs after to the task manager.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/settings_collection.h"
#include "platform/xml_document.h"

namespace custom {

inline constexpr std::string_view kViewsArray = "tasks/views";
inline constexpr std::string_view kViewIdKey = "/id";
inline constexpr std::string_view kViewNameKey = "/name";
inline constexpr std::string_view kViewFilterKey = "/filter";
inline constexpr std::string_view kViewGroupingKey = "/grouping";
inline constexpr std::string_view kViewSortKey = "/sort";
inline constexpr std::string_view kViewColumnsKey = "/columns";
inline constexpr std::string_view kViewActiveKey = "/active";
// Longest id and name the view editor accepts.
inline constexpr std::size_t kViewTextLimit = 150;

// Path of a view's element: "tasks/views[12]".
std::string ViewElementPath(int elementIndex);

// Element hint for a new element keyed by an id: CRC-32 (seed 0) of the id's
// bytes, low 24 bits.
long ElementHintForId(std::string_view id);

// The texts of one view.
struct ViewDefinition {
  std::string id;
  std::string name;
  std::string filter;
  std::string grouping;
  std::string sort;
  std::string columns;
};

// The five default views in their order ("all", "user", "complete", "type",
// "document"), all active.
const std::vector<ViewDefinition>& DefaultViewDefinitions();
// True for one of the five default ids.
bool IsDefaultViewId(std::string_view id);

// Deletes "tasks/views" and writes the five default views, each in the
// element hinted by its id, active.
void DefaultCollection(host::CXMLValueCollection& collection);

// An id made from a view name: at most 255 characters, lower case, trimmed,
// with blank " % & * / : < = > ? \ | written as "%" and two hex digits.
std::string MakeSafeTabID(std::string_view name);

// `id` when no view of either collection has it, else the id with a number
// at its end raised until it is free: all -> all2, view7 -> view8, 123 -> 124.
std::string FindUniqueId(std::string_view id, const host::CXMLValueCollection& shared,
                         const host::CXMLValueCollection& personal);

// One view as the Issues window lists it.
struct ViewInfo {
  int index = -1;
  bool shared = false;
  ViewDefinition text;
  bool active = false;
};

struct ReadViewsResult {
  std::vector<ViewInfo> views;  // shared first, then personal, each in element order
  bool sharedChanged = false;   // ids were generated and written into the block
  bool personalChanged = false;
};

// Reads the views of both blocks: a view whose id (or, without an id, whose
// name) was seen before is skipped; a view with a name but no "/id" key gets
// FindUniqueId(MakeSafeTabID(name)) written back; the filter "status='N'"
// (any case) reads as the not-started filter that also takes blank status.
ReadViewsResult ReadViews(host::CXMLValueCollection& shared, host::CXMLValueCollection& personal);

// The not-started filter a stored "status='N'" stands for.
inline constexpr std::string_view kNotStartedFilter = "status='N'|status=' '";

// Writes a view from the view editor. `index` is its element in the block
// named by `fromShared`, or -1 for a new view; `toShared` names the block it
// belongs to now.
// - staying in its block: its own element gets the six texts ("/active" is kept);
// - moving: a new element in the target block gets the texts and the old
//   "/active", and the old element is deleted;
// - new: the element hinted by its id gets the texts and "/active" true.
// Returns the view's element index in the target block, or -1 when `index`
// names no view.
int SaveEditedView(host::CXMLValueCollection& shared, host::CXMLValueCollection& personal, int index,
                   bool fromShared, bool toShared, const ViewDefinition& view);

// Copies a view within its block under FindUniqueId(its id) (over both
// blocks), keeping its name, texts and "/active". Returns the new id, or
// nullopt when `index` names no view.
std::optional<std::string> CopyView(host::CXMLValueCollection& block, const host::CXMLValueCollection& other,
                                    int index);

// --- Commands on the host's blocks ------------------------------------------
// Each fetches the block(s) from the host frame (a new empty document when the
// host returns none), changes them and hands them back with flag 0. Without a
// host frame they do nothing and answer nullopt / false.

// The block as the host has it, or a new empty document.
platform::XmlDocument FetchViewsBlock(bool shared);
// Hands a block back to the host; false when the host refused it or is absent.
bool StoreViewsBlock(bool shared, const platform::XmlDocument& block);

// Copy View: answers the new view's id, the tab to activate.
std::optional<std::string> CopyView(int index, bool shared);
// Show View / Hide View: answers the view's id, the tab to activate.
std::optional<std::string> ShowView(int index, bool shared, bool show);
// Delete View (after the question): true when the view was there.
bool DeleteView(int index, bool shared);
// Default Views (after the question): the personal views become the five
// defaults; shared views are not touched.
bool RestoreDefaultViews();
// Set Filter / Grouping / Sort / Columns of one view; `key` is "/filter",
// "/grouping", "/sort" or "/columns".
bool SetViewValue(int index, bool shared, std::string_view key, std::string_view value);

struct SortGrouping {
  std::string sort;
  std::string grouping;
};
// A view's saved sort and grouping, for re-applying them to its grid.
std::optional<SortGrouping> ReadViewSortGrouping(int index, bool shared);

// Reads the views of the host's blocks (ReadViews) and hands back a block in
// which ids were generated.
std::optional<ReadViewsResult> LoadViews();

}  // namespace custom

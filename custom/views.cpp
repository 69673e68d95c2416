/*
 * Stores saved Issues-window views as elements of the "tasks/views" array inside two XML settings
 * blocks, shared and personal, each wrapped in a host::CXMLValueCollection. Each view element
 * holds six text keys plus "/active", which are addressed by appending a key suffix to the element
 * path. The collection-level functions (ReadViews, SaveEditedView, CopyView, DefaultCollection)
 * change blocks that the caller wrapped. The command functions fetch a block from the host frame,
 * wrap it, apply one of those changes and store the document back. Ids are kept apart across both
 * blocks by FindUniqueId, which checks the two collections together.
 */
#include "custom/views.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include "custom/column_names.h"
#include "custom/text_compare.h"
#include "host/main_frame.h"
#include "xbase/codebase/codebase.h"

namespace custom {
namespace {

// Joins an element path and a key suffix: "tasks/views[12]" and "/id" give "tasks/views[12]/id".
std::string Key(std::string_view path, std::string_view key) {
  std::string out(path);
  out += key;
  return out;
}

// Element indexes are not positions, because elements can be created at hinted indexes, so the
// index is looked for among the elements present instead of being compared with the count.
// Negative indexes, including the -1 that means a new view, never match.
bool HasView(const host::CXMLValueCollection& c, int index) {
  if (index < 0) return false;
  const int count = c.GetArrayCount(kViewsArray);
  for (int pos = 0; pos < count; ++pos) {
    if (c.GetArrayElementIndex(kViewsArray, pos) == index) return true;
  }
  return false;
}

// Compares each element's "/id" value exactly; callers pass both blocks, so an id counts as free
// only when neither block holds it.
bool IdTaken(const host::CXMLValueCollection& c, std::string_view id) {
  const int count = c.GetArrayCount(kViewsArray);
  for (int pos = 0; pos < count; ++pos) {
    if (c.GetValue(Key(c.GetArrayElement(kViewsArray, pos), kViewIdKey)) == id) return true;
  }
  return false;
}

// Writes all six texts, so an empty field in `v` overwrites a stored value with empty text;
// "/active" is left as it was.
void WriteTexts(host::CXMLValueCollection& c, const std::string& path, const ViewDefinition& v) {
  c.SetValue(Key(path, kViewNameKey), v.name, nullptr, 1);
  c.SetValue(Key(path, kViewIdKey), v.id, nullptr, 1);
  c.SetValue(Key(path, kViewFilterKey), v.filter, nullptr, 1);
  c.SetValue(Key(path, kViewGroupingKey), v.grouping, nullptr, 1);
  c.SetValue(Key(path, kViewSortKey), v.sort, nullptr, 1);
  c.SetValue(Key(path, kViewColumnsKey), v.columns, nullptr, 1);
}

// The initializer follows ViewDefinition's field order (id, name, filter, grouping, sort,
// columns), not the key order that WriteTexts uses.
ViewDefinition ReadTexts(const host::CXMLValueCollection& c, const std::string& path) {
  return {c.GetValue(Key(path, kViewIdKey)),       c.GetValue(Key(path, kViewNameKey)),
          c.GetValue(Key(path, kViewFilterKey)),   c.GetValue(Key(path, kViewGroupingKey)),
          c.GetValue(Key(path, kViewSortKey)),     c.GetValue(Key(path, kViewColumnsKey))};
}

// Changes made through the returned collection reach the host only when its GetDocument() is
// passed to StoreViewsBlock.
host::CXMLValueCollection Wrap(const platform::XmlDocument& block) {
  host::CXMLValueCollection c;
  c.SetDocument(block);
  return c;
}

// These are the bytes MakeSafeTabID percent-encodes; every other byte, including non-ASCII UTF-8
// bytes, is kept as it is.
bool IsSafeTabSpecial(char c) {
  switch (c) {
    case ' ': case '"': case '%': case '&': case '*': case '/': case ':':
    case '<': case '=': case '>': case '?': case '\\': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string ViewElementPath(int elementIndex) {
  return std::string(kViewsArray) + "[" + std::to_string(elementIndex) + "]";
}

// The mask keeps the result in 0..0xFFFFFF, so it is never negative.
long ElementHintForId(std::string_view id) {
  return static_cast<long>(CRC32(0, id.data(), id.size()) & 0xFFFFFFUL);
}

// Built once on the first call and shared by every caller; the order here is the order in which
// DefaultCollection writes the views.
const std::vector<ViewDefinition>& DefaultViewDefinitions() {
  static const std::vector<ViewDefinition> views{
      {"all", "All Issues", "", "", "", std::string(kFullColumnList)},
      {"user", "My Outstanding Issues", "status<>'C'&cleared=.F.&isassigned('XME',assignedto)", "",
       "dueon;1;docid;1;", "docid;id;subject;type;assignedto;status;dueon;"},
      {"complete", "Uncleared Issues", "status='C'&cleared=.F.", "createdby;1;type;1;", "",
       "cleared;docid;id;subject;completeby;"},
      {"type", "Issues By Type", "status<>'C'", "type;1;", "docid;1;",
       "type;docid;id;subject;assignedto;dueon;status;"},
      {"document", "Selected Document Issues", "docid='XDOC'", "type;1;", "dueon;1;",
       "id;subject;assignedto;status;dueon;"},
  };
  return views;
}

bool IsDefaultViewId(std::string_view id) {
  for (const ViewDefinition& v : DefaultViewDefinitions()) {
    if (v.id == id) return true;
  }
  return false;
}

// Deleting the array first makes the defaults replace any existing views instead of being added to
// them.
void DefaultCollection(host::CXMLValueCollection& collection) {
  collection.DeleteValue(kViewsArray);
  for (const ViewDefinition& v : DefaultViewDefinitions()) {
    const std::string path = collection.GetUniqueArrayElement(kViewsArray, ElementHintForId(v.id));
    collection.SetValue(Key(path, kViewIdKey), v.id, nullptr, 1);
    collection.SetValue(Key(path, kViewNameKey), v.name, nullptr, 1);
    collection.SetValue(Key(path, kViewFilterKey), v.filter, nullptr, 1);
    collection.SetValue(Key(path, kViewGroupingKey), v.grouping, nullptr, 1);
    collection.SetValue(Key(path, kViewSortKey), v.sort, nullptr, 1);
    collection.SetValue(Key(path, kViewColumnsKey), v.columns, nullptr, 1);
    collection.SetBooleanValue(Key(path, kViewActiveKey), true);
  }
}

std::string MakeSafeTabID(std::string_view name) {
  // The cut is taken on the raw name, before lowering, trimming and encoding.
  std::size_t cut = std::min<std::size_t>(name.size(), 255);
  // Never split a UTF-8 sequence: back off over continuation bytes.
  while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  const std::string lowered = ToLower(name.substr(0, cut));
  const std::string_view trimmed = Trim(lowered);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(trimmed.size());
  // Each special byte becomes '%' plus two lowercase hex digits of its value: '/' (0x2F) gives
  // "%2f", so "A/B" ends as "a%2fb".
  for (char c : trimmed) {
    if (IsSafeTabSpecial(c)) {
      const auto u = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Splits the id into a base and a trailing number, then tries the id itself, then base+number,
// base+number+1 and so on. Trace: for "view7" the base is "view" and the number is 7; if "view7"
// is taken, the loop builds "view7" again, then "view8". "all" has no digits, so the number starts
// at 2 and gives "all2".
std::string FindUniqueId(std::string_view id, const host::CXMLValueCollection& shared,
                         const host::CXMLValueCollection& personal) {
  // At least one character stays in the base, so "123" splits into "1" and 23 and goes on as
  // "124".
  std::size_t baseLength = id.size();
  while (baseLength > 1 && id[baseLength - 1] >= '0' && id[baseLength - 1] <= '9') --baseLength;
  std::string base(id.substr(0, baseLength));
  unsigned long long number = 2;
  if (baseLength < id.size()) {
    const std::string_view digits = id.substr(baseLength);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number at the type's maximum could not be raised without wrapping, so it is treated like
    // one that failed to parse.
    if (ec != std::errc() || number == ~0ULL) {
      // A number too long to count on: append a fresh counter to the whole id instead.
      base = std::string(id);
      number = 2;
    }
  }
  std::string candidate(id);
  // Each taken candidate raises the number by one; ids written into either collection earlier,
  // such as by ReadViews in the same pass, count as taken.
  while (IdTaken(shared, candidate) || IdTaken(personal, candidate)) {
    candidate = base + std::to_string(number++);
  }
  return candidate;
}

// Shared is read before personal, so when both hold the same id the shared view is listed and the
// personal one is skipped.
ReadViewsResult ReadViews(host::CXMLValueCollection& shared, host::CXMLValueCollection& personal) {
  ReadViewsResult result;
  std::set<std::string> seen;
  for (int blockNo = 0; blockNo < 2; ++blockNo) {
    const bool isShared = blockNo == 0;
    host::CXMLValueCollection& block = isShared ? shared : personal;
    const int count = block.GetArrayCount(kViewsArray);
    for (int pos = 0; pos < count; ++pos) {
      const std::string path = block.GetArrayElement(kViewsArray, pos);
      ViewInfo view;
      view.index = block.GetArrayElementIndex(kViewsArray, pos);
      view.shared = isShared;
      view.text = ReadTexts(block, path);
      // Only a missing "/id" key triggers generation: an id that is present but empty is kept, and
      // a view with neither id nor name is left unchanged. Because FindUniqueId sees ids written
      // earlier in this loop, two id-less views named "Open" get "open" and "open2".
      if (!block.ValueExists(Key(path, kViewIdKey)) && !view.text.name.empty()) {
        view.text.id = FindUniqueId(MakeSafeTabID(view.text.name), shared, personal);
        block.SetValue(Key(path, kViewIdKey), view.text.id, nullptr, 1);
        (isShared ? result.sharedChanged : result.personalChanged) = true;
      }
      // Views without an id are deduplicated by name instead; a view skipped here has still had
      // its generated id written above.
      const std::string& seenKey = view.text.id.empty() ? view.text.name : view.text.id;
      if (!seen.insert(seenKey).second) continue;
      // Only the returned copy is rewritten; the stored filter stays "status='N'".
      if (EqualsNoCase(view.text.filter, "status='N'")) view.text.filter = kNotStartedFilter;
      view.active = block.GetBooleanValue(Key(path, kViewActiveKey));
      result.views.push_back(std::move(view));
    }
  }
  return result;
}

// `source` and `target` are the same collection when the view stays in its block.
int SaveEditedView(host::CXMLValueCollection& shared, host::CXMLValueCollection& personal, int index,
                   bool fromShared, bool toShared, const ViewDefinition& view) {
  host::CXMLValueCollection& source = fromShared ? shared : personal;
  host::CXMLValueCollection& target = toShared ? shared : personal;
  if (index < 0) {
    const int created = target.GetUniqueArrayElementIndex(kViewsArray, ElementHintForId(view.id));
    const std::string path = ViewElementPath(created);
    WriteTexts(target, path, view);
    target.SetBooleanValue(Key(path, kViewActiveKey), true);
    return created;
  }
  // Nothing is written when the element named by `index` is absent from `source`.
  if (!HasView(source, index)) return -1;
  const std::string oldPath = ViewElementPath(index);
  if (fromShared == toShared) {
    WriteTexts(target, oldPath, view);
    return index;
  }
  // Read before the old element is deleted below, so the moved view keeps its shown or hidden
  // state.
  const bool active = source.GetBooleanValue(Key(oldPath, kViewActiveKey));
  // A moved view gets its element from hint -1, not from the id hint that new views use.
  const int moved = target.GetUniqueArrayElementIndex(kViewsArray, -1);
  const std::string path = ViewElementPath(moved);
  WriteTexts(target, path, view);
  target.SetBooleanValue(Key(path, kViewActiveKey), active);
  source.DeleteValue(oldPath);
  return moved;
}

// The copy lands in the same block as the original; `other` is consulted only for id uniqueness.
// The name is copied unchanged, so two lines show the same name.
std::optional<std::string> CopyView(host::CXMLValueCollection& block, const host::CXMLValueCollection& other,
                                    int index) {
  if (!HasView(block, index)) return std::nullopt;
  const std::string oldPath = ViewElementPath(index);
  ViewDefinition copy = ReadTexts(block, oldPath);
  const bool active = block.GetBooleanValue(Key(oldPath, kViewActiveKey));
  // Copying "all" gives "all2", or "all3" when "all2" exists in either block.
  copy.id = FindUniqueId(copy.id, block, other);
  const std::string path = block.GetUniqueArrayElement(kViewsArray, -1);
  WriteTexts(block, path, copy);
  block.SetBooleanValue(Key(path, kViewActiveKey), active);
  return copy.id;
}

platform::XmlDocument FetchViewsBlock(bool shared) {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  platform::XmlDocument block;
  if (frame != nullptr) block = shared ? frame->GetSharedViewsBlock() : frame->GetPersonalViewsBlock();
  // Falls back to a fresh document both when there is no host frame and when the host hands back
  // an empty one.
  return block ? block : platform::XmlDocument::New();
}

bool StoreViewsBlock(bool shared, const platform::XmlDocument& block) {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  if (frame == nullptr) return false;
  return shared ? frame->SetSharedViewsBlock(block, 0) : frame->SetPersonalViewsBlock(block, 0);
}

std::optional<std::string> CopyView(int index, bool shared) {
  if (host::GetHostFrame() == nullptr) return std::nullopt;
  host::CXMLValueCollection block = Wrap(FetchViewsBlock(shared));
  const host::CXMLValueCollection other = Wrap(FetchViewsBlock(!shared));
  std::optional<std::string> id = CopyView(block, other, index);
  // Nothing is stored when the copy fails, so an unknown index leaves the host's block untouched.
  if (id) StoreViewsBlock(shared, block.GetDocument());
  return id;
}

std::optional<std::string> ShowView(int index, bool shared, bool show) {
  if (host::GetHostFrame() == nullptr) return std::nullopt;
  host::CXMLValueCollection block = Wrap(FetchViewsBlock(shared));
  if (!HasView(block, index)) return std::nullopt;
  const std::string path = ViewElementPath(index);
  block.SetBooleanValue(Key(path, kViewActiveKey), show);
  // The result of the store is not checked; the id is then read from the local collection after
  // the change.
  StoreViewsBlock(shared, block.GetDocument());
  return block.GetValue(Key(path, kViewIdKey));
}

bool DeleteView(int index, bool shared) {
  if (host::GetHostFrame() == nullptr) return false;
  host::CXMLValueCollection block = Wrap(FetchViewsBlock(shared));
  if (!HasView(block, index)) return false;
  block.DeleteValue(ViewElementPath(index));
  StoreViewsBlock(shared, block.GetDocument());
  return true;
}

bool RestoreDefaultViews() {
  if (host::GetHostFrame() == nullptr) return false;
  // Only the personal block (false) is fetched and replaced.
  host::CXMLValueCollection block = Wrap(FetchViewsBlock(false));
  DefaultCollection(block);
  StoreViewsBlock(false, block.GetDocument());
  return true;
}

bool SetViewValue(int index, bool shared, std::string_view key, std::string_view value) {
  if (host::GetHostFrame() == nullptr) return false;
  host::CXMLValueCollection block = Wrap(FetchViewsBlock(shared));
  if (!HasView(block, index)) return false;
  block.SetValue(Key(ViewElementPath(index), key), value, nullptr, 1);
  // Unlike ShowView and CopyView, this command returns the result of the store as its answer.
  return StoreViewsBlock(shared, block.GetDocument());
}

std::optional<SortGrouping> ReadViewSortGrouping(int index, bool shared) {
  if (host::GetHostFrame() == nullptr) return std::nullopt;
  // Read-only: nothing is stored back.
  const host::CXMLValueCollection block = Wrap(FetchViewsBlock(shared));
  if (!HasView(block, index)) return std::nullopt;
  const std::string path = ViewElementPath(index);
  return SortGrouping{block.GetValue(Key(path, kViewSortKey)), block.GetValue(Key(path, kViewGroupingKey))};
}

std::optional<ReadViewsResult> LoadViews() {
  if (host::GetHostFrame() == nullptr) return std::nullopt;
  host::CXMLValueCollection shared = Wrap(FetchViewsBlock(true));
  host::CXMLValueCollection personal = Wrap(FetchViewsBlock(false));
  ReadViewsResult result = ReadViews(shared, personal);
  // Blocks are stored back only when ReadViews generated ids in them, so a plain load makes no
  // writes to the host.
  if (result.sharedChanged) StoreViewsBlock(true, shared.GetDocument());
  if (result.personalChanged) StoreViewsBlock(false, personal.GetDocument());
  return result;
}

}  // namespace custom

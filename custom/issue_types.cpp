/*
 * Reads and writes the issue type catalogue through a settings collection. It covers element paths
 * built from the array name and an element index, per-type flags with their defaults, the default
 * catalogue, and an issue's own type list kept as XML in its exinfo. Show-section and allow-change
 * flags default to true when their keys are absent. Functions without a collection argument build
 * one over the host frame's shared block through WithSharedBlock. Each call reads the block as the
 * host returns it at that moment.
 */
#include "custom/issue_types.h"

#include <algorithm>

#include "custom/text_compare.h"
#include "store/type_catalogue.h"
#include "host/main_frame.h"

namespace custom {
namespace {

// The order must match the TypeSection enum, because TypeSectionName indexes this array by the
// enum's value.
constexpr std::array<std::string_view, kTypeSectionCount> kSectionNames{
    "Priority", "CleanupRollForward", "Document", "Description", "Resolution", "Status", "Calendar", "Reminder"};

struct DefaultType {
  std::string_view id;
  std::string_view name;
};

// Rows are written in this order, which becomes the catalogue's position order.
constexpr std::array<DefaultType, 8> kSaTypes{{
    {"CI", "Client Issue"},
    {"CN", "Considerations for next year"},
    {"EI", "Engagement Issue"},
    {"CO", "Coaching Note"},
    {"RN", "Review Note"},
    {"PA", "Points for Partner's Attention"},
    {"PC", "Product Comment"},
    {"IR", "Improvements Required"},
}};

constexpr std::array<DefaultType, 3> kOtherTypes{{
    {"CI", "Client Issue"},
    {"CN", "Considerations for next year"},
    {"RN", "Review note"},
}};

std::string Key(std::string_view path, std::string_view key) {
  std::string out(path);
  out += key;
  return out;
}

// A boolean whose default is true when the key is absent.
bool ReadTrueByDefault(const host::CXMLValueCollection& c, const std::string& path) {
  // An absent key reads true; a present key reads as stored.
  return c.ValueExists(path) ? c.GetBooleanValue(path) : true;
}

// An "allow change" flag: its own key, else the older "/allowchange", else true.
bool ReadAllowChange(const host::CXMLValueCollection& c, std::string_view element, std::string_view key) {
  const std::string own = Key(element, key);
  if (c.ValueExists(own)) return c.GetBooleanValue(own);
  // Example: an element with only "/allowchange" set to false gives false for both allow-change
  // flags. With neither key, both read true.
  return ReadTrueByDefault(c, Key(element, kAllowChangeKey));
}

// Runs the host's shared block through a fresh collection; false when there is none.
template <class F>
bool WithSharedBlock(F&& use) {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  // With no frame or a null block, `use` is never called, so callers keep their preset result.
  if (frame == nullptr) return false;
  platform::XmlDocument block = frame->GetSharedViewsBlock();
  if (!block) return false;
  host::CXMLValueCollection catalogue;
  catalogue.SetDocument(block);
  use(catalogue);
  return true;
}

}  // namespace

std::string_view TypeSectionName(TypeSection section) { return kSectionNames[static_cast<int>(section)]; }

std::string TypeSectionKey(TypeSection section, bool forNewIssue) {
  std::string key = "/show";
  key += TypeSectionName(section);
  // Example: Status for an edit gives "/showStatusEdit".
  key += forNewIssue ? "New" : "Edit";
  return key;
}

std::string TypeElementPath(int elementIndex) {
  return std::string(kTypesArray) + "[" + std::to_string(elementIndex) + "]";
}

int FindTypeIndex(const host::CXMLValueCollection& catalogue, std::string_view id) {
  const int count = catalogue.GetArrayCount(kTypesArray);
  for (int pos = 0; pos < count; ++pos) {
    // The element index is returned, not the position, so that TypeElementPath can rebuild the
    // path.
    if (catalogue.GetValue(Key(catalogue.GetArrayElement(kTypesArray, pos), kTypeIdKey)) == id) {
      return catalogue.GetArrayElementIndex(kTypesArray, pos);
    }
  }
  return -1;
}

std::string FindTypePath(const host::CXMLValueCollection& catalogue, std::string_view code) {
  return FindIssueTypeElement(catalogue, code);
}

std::string FindTypeName(const host::CXMLValueCollection& catalogue, std::string_view code) {
  const std::string path = FindTypePath(catalogue, code);
  return path.empty() ? std::string() : catalogue.GetValue(Key(path, kTypeNameKey));
}

std::string LookupTypeName(std::string_view code) {
  std::string name;
  WithSharedBlock([&](const host::CXMLValueCollection& c) { name = FindTypeName(c, code); });
  return name;
}

bool CanChangeTypeFlag(const host::CXMLValueCollection& catalogue, std::string_view typeId, bool rollForward) {
  // An empty id or an unknown type is never restricted.
  if (typeId.empty()) return true;
  const std::string path = FindTypePath(catalogue, typeId);
  if (path.empty()) return true;
  // Example: rollForward true reads "/allowchangerollforward", falling back to "/allowchange".
  return ReadAllowChange(catalogue, path, rollForward ? kAllowChangeRollForwardKey : kAllowChangeCleanupKey);
}

bool CanChangeTypeFlag(std::string_view typeId, int rollForwardSelector) {
  if (typeId.empty()) return true;
  bool result = true;
  WithSharedBlock([&](const host::CXMLValueCollection& c) {
    // Any nonzero selector means Roll Forward; zero means Retain on Cleanup.
    result = CanChangeTypeFlag(c, typeId, rollForwardSelector != 0);
  });
  return result;
}

TypeSettings ReadTypeSettings(const host::CXMLValueCollection& catalogue, std::string_view id) {
  TypeSettings s;
  std::string element;
  // A blank id skips the search, so it reads the None flags even if some type had a blank id.
  if (!Trim(id).empty()) element = FindTypePath(catalogue, id);
  if (element.empty()) {
    // The None element is read with the same keys as a real type; only its name comes from a
    // constant.
    element = kTypeNonePath;
    s.name = kNoneTypeName;
  } else {
    s.id = catalogue.GetValue(Key(element, kTypeIdKey));
    s.name = catalogue.GetValue(Key(element, kTypeNameKey));
  }
  s.rollForward = catalogue.GetBooleanValue(Key(element, kRollForwardKey));
  s.archive = catalogue.GetBooleanValue(Key(element, kArchiveKey));
  s.allowChangeRollForward = ReadAllowChange(catalogue, element, kAllowChangeRollForwardKey);
  s.allowChangeCleanup = ReadAllowChange(catalogue, element, kAllowChangeCleanupKey);
  s.reviewNote = catalogue.GetBooleanValue(Key(element, kReviewNoteKey));
  // Each section reads two keys under the element; for example, Priority reads "/showPriorityNew"
  // and "/showPriorityEdit".
  for (int i = 0; i < kTypeSectionCount; ++i) {
    const auto section = static_cast<TypeSection>(i);
    s.showNew[i] = ReadTrueByDefault(catalogue, Key(element, TypeSectionKey(section, true)));
    s.showEdit[i] = ReadTrueByDefault(catalogue, Key(element, TypeSectionKey(section, false)));
  }
  return s;
}

std::vector<TypeListItem> ListIssueTypes(const host::CXMLValueCollection& catalogue) {
  std::vector<TypeListItem> items;
  const int count = catalogue.GetArrayCount(kTypesArray);
  items.reserve(count);
  for (int pos = 0; pos < count; ++pos) {
    const std::string path = catalogue.GetArrayElement(kTypesArray, pos);
    // Items follow catalogue position. The element index they keep lets SaveIssueTypes reach each
    // type's flags.
    items.push_back({catalogue.GetArrayElementIndex(kTypesArray, pos), catalogue.GetValue(Key(path, kTypeIdKey)),
                     catalogue.GetValue(Key(path, kTypeNameKey))});
  }
  return items;
}

void WriteDefaultTypes(host::CXMLValueCollection& catalogue, std::string_view country) {
  auto write = [&](const auto& rows) {
    for (const DefaultType& row : rows) {
      // Each row gets a fresh element from GetUniqueArrayElement. Only id and name are written, so
      // every other flag takes its read default.
      const std::string path = catalogue.GetUniqueArrayElement(kTypesArray, -1);
      catalogue.SetValue(Key(path, kTypeIdKey), row.id, nullptr, 1);
      catalogue.SetValue(Key(path, kTypeNameKey), row.name, nullptr, 1);
    }
  };
  // The country is compared as exact text: "sa" gets the general set.
  if (country == "SA") {
    write(kSaTypes);
  } else {
    write(kOtherTypes);
  }
}

std::vector<std::string> GetChosenIssueTypes(std::string_view exinfo) {
  std::vector<std::string> ids;
  host::CXMLValueCollection info;
  // An empty text is not parsed, and a failed parse gives an empty list.
  if (Trim(exinfo).empty() || !info.SetXML(exinfo)) return ids;
  const int count = info.GetArrayCount(kTypesArray);
  for (int pos = 0; pos < count; ++pos) {
    std::string id = info.GetValue(Key(info.GetArrayElement(kTypesArray, pos), kTypeIdKey));
    // Elements without an id are skipped, so the list can be shorter than the array.
    if (!id.empty()) ids.push_back(std::move(id));
  }
  return ids;
}

std::string SetChosenIssueTypes(std::string_view exinfo, const std::vector<std::string>& ids) {
  host::CXMLValueCollection info;
  // An unreadable exinfo loads as an empty collection; the new list then replaces it whole.
  if (!Trim(exinfo).empty()) info.SetXML(exinfo);
  // The old array is dropped before appending, so no earlier ids remain.
  if (info.ValueExists(kTypesArray)) info.DeleteValue(kTypesArray);
  for (const std::string& id : ids) {
    const std::string path = info.GetUniqueArrayElement(kTypesArray, -1);
    info.SetValue(path + std::string(kTypeIdKey), id, nullptr, 1);
  }
  return info.GetXML();
}

std::string TypeSortKey(std::string_view typeText) {
  // The width is at least one, so a blank key is never empty.
  const std::size_t width = std::max<std::size_t>(typeText.size(), 1);
  // Bytes 1 and 2 sort below printable text, giving blank before "--" before any type. The key
  // keeps the text's length, so a blank type of width 4 becomes four \x01 bytes.
  if (Trim(typeText).empty()) return std::string(width, '\x01');
  const std::string_view t = TrimRight(typeText);
  // Any run of dashes counts as the several-types text, with trailing blanks ignored.
  if (std::all_of(t.begin(), t.end(), [](char c) { return c == '-'; })) return std::string(width, '\x02');
  // Other types sort by their text as stored, padding included.
  return std::string(typeText);
}

}  // namespace custom

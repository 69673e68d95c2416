#include "sync/settings_copy.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "custom/issue_types.h"
#include "custom/text_compare.h"
#include "custom/type_references.h"
#include "custom/views.h"
#include "host/settings_collection.h"
#include "store/codebase_rowset.h"
#include "sync/rowset_keys.h"
#include "xbase/expr/expression.h"

namespace task_sync {
namespace {

using CodeBaseRowset::Rowset;
using host::CXMLValueCollection;

constexpr char kSharedRecordType = 'C';
constexpr const char* kSharedRecordNumber = "KX";

// The type flags, in the order they are copied.
constexpr std::array<std::string_view, 22> kTypeFlags = {
    "/rollforward",          "/archive",
    "/allowchange",          "/allowchangerollforward",
    "/allowchangecleanup",   "/reviewnote",
    "/showPriorityNew",      "/showPriorityEdit",
    "/showCleanupRollForwardNew", "/showCleanupRollForwardEdit",
    "/showDocumentNew",      "/showDocumentEdit",
    "/showDescriptionNew",   "/showDescriptionEdit",
    "/showResolutionNew",    "/showResolutionEdit",
    "/showStatusNew",        "/showStatusEdit",
    "/showCalendarNew",      "/showCalendarEdit",
    "/showReminderNew",      "/showReminderEdit"};

// The texts of a view, then its boolean.
constexpr std::array<std::string_view, 6> kViewTexts = {"/name", "/id", "/filter", "/columns", "/sort", "/grouping"};

// One settings record of one client file, positioned and loaded.
struct SettingsRecord {
  std::unique_ptr<Rowset> rowset;
  CXMLValueCollection collection;
  bool found = false;    // the record exists
  bool loaded = false;   // the record exists and its XML was read
  bool changed = false;  // to be written back
};

// Opens the record of type `type` and number `number` in `table`; when
// `create` is set and it is missing, appends it (and leaves it unloaded).
// Settings XML that does not parse is reported and left alone.
SettingsRecord OpenRecord(CODE4* context, const std::string& table, char type, const std::string& number,
                          bool create, TaskCopyResult& result) {
  SettingsRecord record;
  if (type == '\0') return record;
  record.rowset = std::make_unique<Rowset>(context, table, "T1");
  Rowset& rowset = *record.rowset;
  if (!rowset.IsOpen()) return record;
  rowset.SetFilter("act_type=" + xbase::QuoteString(std::string(1, type)));

  std::string wanted(custom::Trim(number));
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool found = false;
  rowset.MoveFirst();
  const std::optional<std::string> key = PaddedKey(wanted, rowset.GetFieldLength("act_num"));
  if (key && rowset.Seek(*key, "T1", false) >= 0) {
    found = custom::EqualsNoCase(FieldText(rowset, "act_num"), wanted) &&
            custom::EqualsNoCase(FieldText(rowset, "act_type"), std::string(1, type));
  }
  if (!found && key) {
    // The tag may be missing or keyed otherwise: look through the records of the type.
    for (rowset.MoveFirst(); !rowset.IsEOF(); rowset.MoveNext()) {
      if (custom::EqualsNoCase(custom::Trim(FieldText(rowset, "act_num")), wanted)) {
        found = true;
        break;
      }
    }
  }
  record.found = found;
  if (!found) {
    if (create) {
      rowset.AddNew();
      rowset.SetValue("act_type", std::string(1, type));
      rowset.SetValue("act_num", wanted);
      rowset.Update();
    }
    return record;
  }
  std::string why;
  if (!record.collection.SetXML(rowset.GetValue("long_desc").GetString(), &why)) {
    result.skipped.push_back({CopySkip::Kind::View, std::string(),
                              "the settings record " + std::string(1, type) + "/" + wanted + " of " +
                                  std::filesystem::path(table).filename().string() +
                                  " is not readable (" + why + "); its types and views were left alone"});
    return record;
  }
  record.loaded = true;
  return record;
}

void WriteBack(SettingsRecord& record) {
  if (!record.loaded || !record.changed) return;
  record.rowset->SetValue("long_desc", record.collection.GetXML(), true);
  record.rowset->Update();
}

// Path of the first element of `array` whose "/id" equals `id` exactly; empty when none.
std::string FindById(const CXMLValueCollection& collection, std::string_view array, std::string_view id) {
  const int count = collection.GetArrayCount(array);
  for (int i = 0; i < count; ++i) {
    std::string path = collection.GetArrayElement(array, i);
    if (collection.GetValue(path + "/id") == id) return path;
  }
  return {};
}

// Copies a boolean key; a key the source lacks is removed.
void CopyBoolean(const CXMLValueCollection& from, const std::string& fromPath, CXMLValueCollection& to,
                 const std::string& toPath, std::string_view key) {
  if (from.ValueExists(fromPath + std::string(key))) {
    to.SetBooleanValue(toPath + std::string(key), from.GetBooleanValue(fromPath + std::string(key)));
  } else {
    to.DeleteValue(toPath + std::string(key));
  }
}

void CopyTypeFlags(const CXMLValueCollection& from, const std::string& fromPath, CXMLValueCollection& to,
                   const std::string& toPath) {
  for (std::string_view flag : kTypeFlags) CopyBoolean(from, fromPath, to, toPath, flag);
}

void CopyView(const CXMLValueCollection& from, const std::string& fromPath, CXMLValueCollection& to,
              const std::string& toPath) {
  for (std::string_view key : kViewTexts) {
    const std::string source = fromPath + std::string(key);
    if (from.ValueExists(source)) {
      to.SetValue(toPath + std::string(key), from.GetValue(source));
    } else {
      to.DeleteValue(toPath + std::string(key));
    }
  }
  CopyBoolean(from, fromPath, to, toPath, custom::kViewActiveKey);
}

std::string AppendElement(CXMLValueCollection& collection, std::string_view array, const std::string& id) {
  return collection.GetUniqueArrayElement(array, id.empty() ? -1 : custom::ElementHintForId(id));
}

// The views of both record kinds (0 shared, 1 per-user).
class ViewMerge {
 public:
  ViewMerge(std::array<SettingsRecord, 2>& source, std::array<SettingsRecord, 2>& destination,
            const TaskCopyOptions& options, TaskCopyResult& result)
      : source_(source), destination_(destination), options_(options), result_(result) {}

  void Run() {
    if (options_.replaceViews) RemoveViewsTheSourceLacks();
    for (int kind = 0; kind < 2; ++kind) {
      if (!Paired(kind)) continue;
      const CXMLValueCollection& from = source_[kind].collection;
      const int count = from.GetArrayCount(custom::kViewsArray);
      for (int i = 0; i < count; ++i) MergeView(kind, from.GetArrayElement(custom::kViewsArray, i));
    }
  }

 private:
  bool Paired(int kind) const { return source_[kind].loaded && destination_[kind].loaded; }

  void RemoveViewsTheSourceLacks() {
    std::unordered_set<std::string> sourceIds;
    for (SettingsRecord& record : source_) {
      if (!record.loaded) continue;
      const int count = record.collection.GetArrayCount(custom::kViewsArray);
      for (int i = 0; i < count; ++i) {
        sourceIds.insert(record.collection.GetValue(record.collection.GetArrayElement(custom::kViewsArray, i) + "/id"));
      }
    }
    for (int kind = 0; kind < 2; ++kind) {
      // A personal block is only pruned when the source has one to take its place.
      if (!Paired(kind)) continue;
      SettingsRecord& record = destination_[kind];
      for (int i = record.collection.GetArrayCount(custom::kViewsArray) - 1; i >= 0; --i) {
        const std::string path = record.collection.GetArrayElement(custom::kViewsArray, i);
        const std::string id = record.collection.GetValue(path + "/id");
        if (!id.empty() && sourceIds.count(id) != 0) continue;
        record.collection.DeleteValue(path);
        record.changed = true;
        ++result_.viewsRemoved;
      }
    }
  }

  void MergeView(int kind, const std::string& fromPath) {
    const CXMLValueCollection& from = source_[kind].collection;
    SettingsRecord& here = destination_[kind];
    SettingsRecord& other = destination_[1 - kind];
    const std::string id = from.GetValue(fromPath + "/id");
    const std::string inHere = id.empty() ? std::string() : FindById(here.collection, custom::kViewsArray, id);
    const std::string inOther =
        (id.empty() || !other.loaded) ? std::string() : FindById(other.collection, custom::kViewsArray, id);

    if (inHere.empty() && inOther.empty()) {
      CopyView(from, fromPath, here.collection, AppendElement(here.collection, custom::kViewsArray, id));
      here.changed = true;
      ++result_.viewsAdded;
      return;
    }
    if (!options_.overwriteViews) {
      ++result_.viewsExisting;
      return;
    }
    if (!inOther.empty()) {
      // The view moves to the block of the source's kind.
      other.collection.DeleteValue(inOther);
      other.changed = true;
    }
    const std::string target =
        inHere.empty() ? AppendElement(here.collection, custom::kViewsArray, id) : inHere;
    CopyView(from, fromPath, here.collection, target);
    here.changed = true;
    ++result_.viewsOverwritten;
  }

  std::array<SettingsRecord, 2>& source_;
  std::array<SettingsRecord, 2>& destination_;
  const TaskCopyOptions& options_;
  TaskCopyResult& result_;
};

// Decides whether a destination type the source lacks may go, clearing its
// references when the caller's question allows it.
bool MayRemoveType(CODE4* context, const ClientTables& destination, const std::string& id,
                   const TaskCopyOptions& options, TaskCopyResult& result) {
  const custom::TypeReferenceTables tables{destination.issues, destination.documents};
  std::string reason;
  try {
    switch (custom::CheckTypeReferences(context, tables, id)) {
      case custom::TypeUse::Unused:
        return true;
      case custom::TypeUse::Unknown:
        reason = "kept: the destination's issues could not be checked for it";
        break;
      case custom::TypeUse::Used:
        if (options.typeQuestion && options.typeQuestion->ConfirmClearTypeReferences(id)) {
          custom::ClearTypeReferences(context, tables, id);
          return true;
        }
        reason = "kept: it is still used by issues or documents of the destination";
        break;
    }
  } catch (const CDBException& e) {
    reason = std::string("kept: the check for its use failed (") + e.what() + ")";
  }
  result.skipped.push_back({CopySkip::Kind::Type, id, reason});
  return false;
}

void MergeTypes(CODE4* context, const ClientTables& destination, const CXMLValueCollection& from,
                SettingsRecord& to, const TaskCopyOptions& options, TaskCopyResult& result) {
  const std::string_view types = custom::kTypesArray;
  if (options.replaceTypes) {
    std::unordered_set<std::string> sourceIds;
    for (int i = 0, n = from.GetArrayCount(types); i < n; ++i) {
      sourceIds.insert(from.GetValue(from.GetArrayElement(types, i) + "/id"));
    }
    for (int i = to.collection.GetArrayCount(types) - 1; i >= 0; --i) {
      const std::string path = to.collection.GetArrayElement(types, i);
      const std::string id = to.collection.GetValue(path + "/id");
      if (sourceIds.count(id) != 0) continue;
      if (!MayRemoveType(context, destination, id, options, result)) continue;
      to.collection.DeleteValue(path);
      to.changed = true;
      ++result.typesRemoved;
    }
  }
  if (options.overwriteTypes) {
    const std::string none(custom::kTypeNonePath);
    CopyTypeFlags(from, none, to.collection, none);
    to.changed = true;
  }
  for (int i = 0, n = from.GetArrayCount(types); i < n; ++i) {
    const std::string fromPath = from.GetArrayElement(types, i);
    const std::string id = from.GetValue(fromPath + "/id");
    if (custom::Trim(id).empty()) {
      result.skipped.push_back({CopySkip::Kind::Type, id, "not copied: the source's type has no id"});
      continue;
    }
    const int index = custom::FindTypeIndex(to.collection, id);
    std::string toPath;
    if (index < 0) {
      toPath = AppendElement(to.collection, types, id);
      to.collection.SetValue(toPath + "/id", id);
      ++result.typesAdded;
    } else if (options.overwriteTypes) {
      toPath = custom::TypeElementPath(index);
      ++result.typesOverwritten;
    } else {
      continue;
    }
    to.collection.SetValue(toPath + "/name", from.GetValue(fromPath + "/name"));
    CopyTypeFlags(from, fromPath, to.collection, toPath);
    to.changed = true;
  }
}

}  // namespace

bool CopyTypesAndViews(CODE4* context, const std::string& source, const ClientTables& destination,
                       const std::string& userRecordNumber, char userRecordType, const TaskCopyOptions& options,
                       TaskCopyResult& result) {
  if (!options.copyTypes && !options.copyViews) return false;
  const std::string sourceTable = source + "ac.dbf";
  const std::string& destinationTable = destination.settings;

  std::array<SettingsRecord, 2> from;
  std::array<SettingsRecord, 2> to;
  from[0] = OpenRecord(context, sourceTable, kSharedRecordType, kSharedRecordNumber, false, result);
  // A per-user record that names the shared one is the shared one: it is merged once.
  const bool userIsShared = userRecordType == kSharedRecordType &&
                            custom::EqualsNoCase(custom::Trim(userRecordNumber), kSharedRecordNumber);
  if (!userIsShared) {
    from[1] = OpenRecord(context, sourceTable, userRecordType, userRecordNumber, false, result);
  }
  // A destination without the shared record gets an empty one; it is filled by the next copy.
  to[0] = OpenRecord(context, destinationTable, kSharedRecordType, kSharedRecordNumber, from[0].loaded, result);
  if (!userIsShared) {
    to[1] = OpenRecord(context, destinationTable, userRecordType, userRecordNumber, false, result);
  }

  if (options.copyViews && !userIsShared && (!from[1].found || !to[1].found)) {
    const std::string record = std::string(1, userRecordType) + ":" + userRecordNumber;
    result.skipped.push_back({CopySkip::Kind::View, record,
                              std::string("no personal views copied: the ") +
                                  (from[1].found ? "destination" : "source") + " has no per-user record " + record});
  }
  const int viewsBefore = result.viewsAdded + result.viewsOverwritten + result.viewsRemoved;
  if (options.copyViews) ViewMerge(from, to, options, result).Run();
  if (options.copyTypes && from[0].loaded && to[0].loaded) {
    MergeTypes(context, destination, from[0].collection, to[0], options, result);
  }
  for (SettingsRecord& record : to) WriteBack(record);
  return result.viewsAdded + result.viewsOverwritten + result.viewsRemoved != viewsBefore;
}

}  // namespace task_sync

#include "sync/issue_merge.h"

#include <cstring>

#include "sync/rowset_keys.h"

namespace task_sync {
namespace {

using VariantVariable::Variable;

bool SameValue(const Variable& a, const Variable& b) {
  if (a.Type() == platform::VT_DECIMAL && b.Type() == platform::VT_DECIMAL) return a.ToDouble() == b.ToDouble();
  if (a.IsNumeric() && b.IsNumeric()) return a.ToDouble() == b.ToDouble();
  if (a.IsBlank() && b.IsBlank()) return true;
  return std::strcmp(a.GetString(), b.GetString()) == 0;
}

// Seeks the winner's reference number in the loser's tag "T14" and puts the
// loser back where it stood. True when the number is free there.
bool NumberIsFreeIn(CodeBaseRowset::Rowset& loser, const std::string& number) {
  std::unique_ptr<VirtualRowset::Bookmark> at = loser.GetBookmark();
  const bool free = KeyIsFree(loser, number, "id", "T14");
  loser.SetBookmark(*at);
  return free;
}

}  // namespace

NewerGroups CompareStamps(VirtualRowset::Rowset& a, VirtualRowset::Rowset& b) {
  NewerGroups newer;
  newer.record = StampOf(b, "modifiedon") < StampOf(a, "modifiedon");
  newer.description = StampOf(b, "kxdated") < StampOf(a, "kxdated");
  newer.resolution = StampOf(b, "kxdater") < StampOf(a, "kxdater");
  newer.clearing = StampOf(b, "clearedon") < StampOf(a, "clearedon");
  return newer;
}

bool UpdateField(VirtualRowset::Rowset& a, VirtualRowset::Rowset& b, std::string_view fieldName, bool aWins) {
  const Variable valueA = a.GetValue(fieldName);
  const Variable valueB = b.GetValue(fieldName);
  if (SameValue(valueA, valueB)) return false;
  if (aWins) {
    b.SetValue(fieldName, valueA, true);
  } else {
    a.SetValue(fieldName, valueB, true);
  }
  return true;
}

void UpdateRowset(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b) {
  const NewerGroups newer = CompareStamps(a, b);

  // A number already used by another issue of the loser's table never goes across.
  CodeBaseRowset::Rowset& winner = newer.description ? a : b;
  CodeBaseRowset::Rowset& loser = newer.description ? b : a;
  const bool syncNumber = NumberIsFreeIn(loser, FieldText(winner, "id"));

  UpdateField(a, b, "modifiedon", newer.record);
  UpdateField(a, b, "kxdated", newer.description);
  if (syncNumber) UpdateField(a, b, "id", newer.description);
  for (std::string_view name : {"subject", "type", "assignedto", "docid", "starton", "dueon", "priority", "roll",
                                "archive"}) {
    UpdateField(a, b, name, newer.description);
  }
  UpdateField(a, b, "cleared", newer.clearing || newer.description);
  UpdateField(a, b, "desc", newer.description);
  UpdateField(a, b, "clearedon", newer.clearing || newer.record);
  for (std::string_view name : {"kxdater", "status", "reminder", "percent", "resolution"}) {
    UpdateField(a, b, name, newer.resolution);
  }
  for (std::string_view name : {"completeon", "historycom", "historycre", "objectid", "objecttype", "field",
                                "clearedby", "completeby"}) {
    UpdateField(a, b, name, newer.record);
  }
  a.Update();
  b.Update();
}

bool InsertRowset(CodeBaseRowset::Rowset& source, CodeBaseRowset::Rowset& target) {
  const bool numberIsFree = KeyIsFree(target, FieldText(source, "id"), "id", "T14");
  target.AddNew();
  auto copy = [&](std::string_view name, bool large = false) {
    target.SetValue(name, source.GetValue(name), large);
  };
  for (std::string_view name : {"kxguid", "fileid", "docid", "objectid", "objecttype", "field", "type"}) copy(name);
  if (numberIsFree) {
    copy("id");
  } else {
    target.SetValue("id", Variable(std::string()));
  }
  copy("subject", true);
  copy("desc", true);
  copy("resolution", true);
  for (std::string_view name : {"createdby", "priority", "assignedto", "modifiedon", "starton", "dueon", "reminder",
                                "completeon", "clearedon", "roll", "archive", "status", "percent", "cleared",
                                "historycre", "historycom", "clearedby", "completeby", "kxdated", "kxdater"}) {
    copy(name);
  }
  target.Update();
  return true;
}

}  // namespace task_sync

#include "sync/issue_merge.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "custom/issue_types.h"
#include "custom/text_compare.h"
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

// Which side's value a field takes: the group whose stamp decides it.
enum class Decider { Record, Description, Resolution, ClearingOrDescription, ClearingOrRecord };

struct MergeStep {
  std::string_view field;
  Decider group;
};

// The fields of an issue in the order UpdateRowset carries them across.
constexpr std::array<MergeStep, 28> kMergeSteps = {{
    {"modifiedon", Decider::Record},
    {"kxdated", Decider::Description},
    {"id", Decider::Description},
    {"subject", Decider::Description},
    {"type", Decider::Description},
    {"assignedto", Decider::Description},
    {"docid", Decider::Description},
    {"starton", Decider::Description},
    {"dueon", Decider::Description},
    {"priority", Decider::Description},
    {"roll", Decider::Description},
    {"archive", Decider::Description},
    {"cleared", Decider::ClearingOrDescription},
    {"desc", Decider::Description},
    {"clearedon", Decider::ClearingOrRecord},
    {"kxdater", Decider::Resolution},
    {"status", Decider::Resolution},
    {"reminder", Decider::Resolution},
    {"percent", Decider::Resolution},
    {"resolution", Decider::Resolution},
    {"completeon", Decider::Record},
    {"historycom", Decider::Record},
    {"historycre", Decider::Record},
    {"objectid", Decider::Record},
    {"objecttype", Decider::Record},
    {"field", Decider::Record},
    {"clearedby", Decider::Record},
    {"completeby", Decider::Record},
}};

constexpr std::size_t StepOf(std::string_view field) {
  for (std::size_t i = 0; i < kMergeSteps.size(); ++i) {
    if (kMergeSteps[i].field == field) return i;
  }
  return kMergeSteps.size();
}

constexpr std::size_t kNumberStep = StepOf("id");
constexpr std::size_t kTypeStep = StepOf("type");
constexpr std::size_t kRecordStamp = StepOf("modifiedon");
constexpr std::size_t kDescriptionStamp = StepOf("kxdated");
constexpr std::size_t kResolutionStamp = StepOf("kxdater");
constexpr std::size_t kClearingStamp = StepOf("clearedon");
static_assert(kNumberStep < kMergeSteps.size() && kClearingStamp < kMergeSteps.size());

// The merged fields in step order, then `exinfo` (its list of types).
constexpr std::array<std::string_view, kMergeSteps.size() + 1> MergedFieldNames() {
  std::array<std::string_view, kMergeSteps.size() + 1> names{};
  for (std::size_t i = 0; i < kMergeSteps.size(); ++i) names[i] = kMergeSteps[i].field;
  names[kMergeSteps.size()] = "exinfo";
  return names;
}
constexpr std::array<std::string_view, kMergeSteps.size() + 1> kMergedFieldNames = MergedFieldNames();

bool AWins(Decider group, const NewerGroups& newer) {
  switch (group) {
    case Decider::Record: return newer.record;
    case Decider::Description: return newer.description;
    case Decider::Resolution: return newer.resolution;
    case Decider::ClearingOrDescription: return newer.clearing || newer.description;
    case Decider::ClearingOrRecord: return newer.clearing || newer.record;
  }
  return false;
}

// True when the stamp of field `step` is strictly later in `a` than in `b`.
// Character stamps are read from their stored texts: alike texts are alike
// stamps, and only differing ones are converted. Other stamps (or fields
// that cannot be compared so) are read through the rowsets.
bool LaterInA(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, const FieldPairs& fields, std::size_t step) {
  if (fields.Type(step) == 'C') {
    if (const auto texts = fields.StoredTexts(step)) {
      if (texts->first == texts->second) return false;
      // As rowset text: up to the first NUL byte.
      return StampFromText(texts->second.c_str()) < StampFromText(texts->first.c_str());
    }
  }
  const std::string_view name = fields.Name(step);
  return StampOf(b, name) < StampOf(a, name);
}

NewerGroups StampsOf(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, const FieldPairs& fields) {
  NewerGroups newer;
  newer.record = LaterInA(a, b, fields, kRecordStamp);
  newer.description = LaterInA(a, b, fields, kDescriptionStamp);
  newer.resolution = LaterInA(a, b, fields, kResolutionStamp);
  newer.clearing = LaterInA(a, b, fields, kClearingStamp);
  return newer;
}

// Called with aWins just before the loser's record is written.
using BeforeWrite = std::function<void(bool aWins)>;

// The winner's list of several types replaces the loser's, when they differ.
// Returns true when it wrote.
bool UpdateTypeList(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, bool aWins, const BeforeWrite& before) {
  CodeBaseRowset::Rowset& winner = aWins ? a : b;
  CodeBaseRowset::Rowset& loser = aWins ? b : a;
  const std::vector<std::string> ids = custom::GetChosenIssueTypes(FieldText(winner, "exinfo"));
  const std::string loserInfo = FieldText(loser, "exinfo");
  if (ids == custom::GetChosenIssueTypes(loserInfo)) return false;
  before(aWins);
  loser.SetValue("exinfo", Variable(custom::SetChosenIssueTypes(loserInfo, ids)), true);
  return true;
}

// UpdateField, telling `before` first when it is about to write.
bool UpdateField(VirtualRowset::Rowset& a, VirtualRowset::Rowset& b, std::string_view fieldName, bool aWins,
                 const BeforeWrite& before) {
  const Variable valueA = a.GetValue(fieldName);
  const Variable valueB = b.GetValue(fieldName);
  if (SameValue(valueA, valueB)) return false;
  before(aWins);
  if (aWins) {
    b.SetValue(fieldName, valueA, true);
  } else {
    a.SetValue(fieldName, valueB, true);
  }
  return true;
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
  return UpdateField(a, b, fieldName, aWins, [](bool) {});
}

FieldPairs MergedFields(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b) {
  return FieldPairs(a, b, kMergedFieldNames);
}

MergeOutcome UpdateRowset(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b) {
  return UpdateRowset(a, b, MergedFields(a, b));
}

MergeOutcome UpdateRowset(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, const FieldPairs& fields) {
  return UpdateRowset(a, b, fields, [](bool) {});
}

MergeOutcome UpdateRowset(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, const FieldPairs& fields,
                          const std::function<void(bool intoA)>& beforeWrite) {
  const NewerGroups newer = StampsOf(a, b, fields);

  // A number already used by another issue of the loser's table never goes
  // across. The same number on both sides needs no seek: nothing would be
  // written whatever the seek found.
  bool syncNumber = false;
  if (!fields.SameStoredText(kNumberStep)) {
    CodeBaseRowset::Rowset& winner = newer.description ? a : b;
    CodeBaseRowset::Rowset& loser = newer.description ? b : a;
    syncNumber = NumberIsFreeIn(loser, FieldText(winner, "id"));
  }

  MergeOutcome outcome;
  auto wrote = [&](bool aWins) { (aWins ? outcome.changedB : outcome.changedA) = true; };
  // The loser's side is told once, before its first write.
  const BeforeWrite before = [&](bool aWins) {
    if (!(aWins ? outcome.changedB : outcome.changedA)) beforeWrite(!aWins);
  };
  for (std::size_t i = 0; i < kMergeSteps.size(); ++i) {
    if (i == kNumberStep && !syncNumber) continue;
    const bool aWins = AWins(kMergeSteps[i].group, newer);
    if (i == kTypeStep && UpdateTypeList(a, b, aWins, before)) wrote(aWins);
    // The same stored text reads as the same value: UpdateField would write nothing.
    if (fields.SameStoredText(i)) continue;
    if (UpdateField(a, b, kMergeSteps[i].field, aWins, before)) wrote(aWins);
  }
  a.Update();
  b.Update();
  return outcome;
}

bool InsertRowset(CodeBaseRowset::Rowset& source, CodeBaseRowset::Rowset& target) {
  const bool numberIsFree = KeyIsFree(target, FieldText(source, "id"), "id", "T14");
  // Every field of the target's table that the source has, so that nothing
  // the copy holds (its creation date, its list of types) is left behind.
  std::vector<std::string> names;
  if (DATA4* table = target.GetTable()) {
    for (int j = 1; j <= d4num_fields(table); ++j) names.emplace_back(f4name(d4field_j(table, j)));
  }
  target.AddNew();
  for (const std::string& name : names) {
    if (!source.HasField(name)) continue;
    if (custom::EqualsNoCase(name, "id") && !numberIsFree) {
      target.SetValue(name, Variable(std::string()));
      continue;
    }
    target.SetValue(name, source.GetValue(name), target.GetXBaseFieldType(name) == 'M');
  }
  target.Update();
  return true;
}

}  // namespace task_sync

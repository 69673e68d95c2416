#include "custom/type_references.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "custom/issue_types.h"
#include "custom/text_compare.h"
#include "host/host_services.h"
#include "history/table_recorder.h"
#include "store/codebase_rowset.h"

namespace custom {
namespace {

// Walks `rowset` from the first record; calls `onMatch` for each record
// whose `field` (trimmed) equals `typeId` ignoring case. `onMatch` returns
// false to stop the walk. Returns the number of matches seen.
template <typename OnMatch>
long WalkMatches(CodeBaseRowset::Rowset& rowset, std::string_view field, std::string_view typeId,
                 OnMatch onMatch) {
  long matches = 0;
  if (!rowset.IsOpen()) return 0;
  for (rowset.MoveFirst(); !rowset.IsEOF(); rowset.MoveNext()) {
    const VariantVariable::Variable value = rowset.GetValue(field, true);
    if (!EqualsNoCase(Trim(value.GetString()), typeId)) continue;
    ++matches;
    if (!onMatch()) break;
  }
  return matches;
}

bool HoldsSeveralTypes(CodeBaseRowset::Rowset& issues) {
  return Trim(issues.GetValue("type", true).GetString()) == kMultipleTypes;
}

// The issue's list of several types without `typeId` (any case); nullopt
// when the issue has one or no type, or its list lacks the id.
std::optional<std::vector<std::string>> ListWithout(CodeBaseRowset::Rowset& issues, std::string_view typeId) {
  if (!HoldsSeveralTypes(issues)) return std::nullopt;
  std::vector<std::string> ids = GetChosenIssueTypes(issues.GetValue("exinfo").GetString());
  const auto kept = std::remove_if(ids.begin(), ids.end(), [&](const std::string& id) {
    return EqualsNoCase(Trim(id), typeId);
  });
  if (kept == ids.end()) return std::nullopt;
  ids.erase(kept, ids.end());
  return ids;
}

// Walks the issues; calls `onMatch` for each issue that has the type, alone
// or among several. Same contract as WalkMatches.
template <typename OnMatch>
long WalkIssueMatches(CodeBaseRowset::Rowset& issues, std::string_view typeId, OnMatch onMatch) {
  long matches = 0;
  if (!issues.IsOpen()) return 0;
  for (issues.MoveFirst(); !issues.IsEOF(); issues.MoveNext()) {
    const bool alone = EqualsNoCase(Trim(issues.GetValue("type", true).GetString()), typeId);
    if (!alone && !ListWithout(issues, typeId)) continue;
    ++matches;
    if (!onMatch()) break;
  }
  return matches;
}

}  // namespace

TypeReferenceTables TypeReferenceTablesAt(const std::string& basePath) {
  return {basePath + "ts.dbf", basePath + "sh.dbf"};
}

TypeUse CheckTypeReferences(CODE4* context, const TypeReferenceTables& tables, std::string_view typeId) {
  const std::string id(Trim(typeId));
  CodeBaseRowset::Rowset issues(context, tables.issues, "T1");
  if (!issues.IsOpen()) return TypeUse::Unknown;
  CodeBaseRowset::Rowset documents(context, tables.documents, "T1");
  // Both tables are always walked, each only up to its first match.
  const long inIssues = WalkIssueMatches(issues, id, [] { return false; });
  const long inDocuments = WalkMatches(documents, "access", id, [] { return false; });
  return (inIssues + inDocuments) > 0 ? TypeUse::Used : TypeUse::Unused;
}

long ClearTypeReferences(CODE4* context, const TypeReferenceTables& tables, std::string_view typeId) {
  const std::string id(Trim(typeId));
  long changed = 0;
  CodeBaseRowset::Rowset issues(context, tables.issues, "T1");
  history::TableRecorder history(issues.GetTable());
  changed += WalkIssueMatches(issues, id, [&] {
    // Among several types, only this one goes from the list; one type left
    // becomes the issue's type.
    const std::optional<std::vector<std::string>> rest = ListWithout(issues, id);
    if (rest) {
      issues.SetValue("exinfo", SetChosenIssueTypes(issues.GetValue("exinfo").GetString(), *rest), true);
    }
    if (!rest || rest->size() < 2) issues.SetValue("type", rest && rest->size() == 1 ? rest->front() : std::string());
    issues.Update();
    return true;
  });
  history.Finish("retype");
  CodeBaseRowset::Rowset documents(context, tables.documents, "T1");
  changed += WalkMatches(documents, "access", id, [&] {
    documents.SetValue("access", std::string());
    documents.Update();
    return true;
  });
  return changed;
}

bool MessageBoxTypeReferenceQuestion::ConfirmClearTypeReferences(std::string_view /*typeId*/) {
  return host::KXMessageBox(kTypeInUseQuestion, host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2) ==
         host::IDYES;
}

bool ReleaseTypeReferences(CODE4* context, const TypeReferenceTables& tables, std::string_view typeId,
                           TypeReferenceQuestion* question) {
  switch (CheckTypeReferences(context, tables, typeId)) {
    case TypeUse::Unused:
      return true;
    case TypeUse::Unknown:
      return false;
    case TypeUse::Used:
      break;
  }
  if (question == nullptr || !question->ConfirmClearTypeReferences(typeId)) return false;
  ClearTypeReferences(context, tables, typeId);
  return true;
}

}  // namespace custom

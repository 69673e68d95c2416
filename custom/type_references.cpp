#include "custom/type_references.h"

#include "custom/text_compare.h"
#include "host/host_services.h"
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
  const long inIssues = WalkMatches(issues, "type", id, [] { return false; });
  const long inDocuments = WalkMatches(documents, "access", id, [] { return false; });
  return (inIssues + inDocuments) > 0 ? TypeUse::Used : TypeUse::Unused;
}

long ClearTypeReferences(CODE4* context, const TypeReferenceTables& tables, std::string_view typeId) {
  const std::string id(Trim(typeId));
  long changed = 0;
  CodeBaseRowset::Rowset issues(context, tables.issues, "T1");
  changed += WalkMatches(issues, "type", id, [&] {
    issues.SetValue("type", std::string());
    issues.Update();
    return true;
  });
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

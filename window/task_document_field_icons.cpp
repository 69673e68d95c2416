/*
 * Classifies a document record into an icon kind. TraitsOf reads the current record's fields, with
 * any field the table lacks read as empty; IconOf applies ordered rules to those traits; IconId
 * adds the kind's enum position to 2101. For example, Landscape (position 5) gets 2106, so
 * reordering the enum changes the ids the grid receives.
 */
#include "window/task_document_field_icons.h"

#include "store/issue_record.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"

namespace {

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         user_text::EqualsNoCase(text.substr(text.size() - suffix.size()), std::string(suffix));
}

bool ContainsNoCase(const std::string& text, std::string_view part) {
  // Only the text is lower-cased, so the part must already be lower case, as ".phimage" and
  // ".phfile" are.
  return user_text::ToLower(text).find(part) != std::string::npos;
}

// A field of the current record, trimmed; empty when the table lacks it.
std::string Text(DATA4* documents, const char* field) {
  // d4field gives null for a field the table does not have.
  if (!d4field(documents, field)) return {};
  return user_text::Trim(GetIssueFieldText(documents, field, false));
}

}  // namespace

DocumentIcon CKXDocumentHierarchyField::IconOf(const DocumentTraits& d) {
  if (!user_text::Trim(d.placeholderType).empty()) return DocumentIcon::Placeholder;
  if (!user_text::Trim(d.outlookType).empty()) return DocumentIcon::MailItem;
  const std::string name = user_text::Trim(d.fileName);
  // A name "Plan.PHIMAGE" matches regardless of case and makes a linked image.
  if (EndsWithNoCase(name, ".phimage") || ContainsNoCase(d.extraInfo, ".phimage")) return DocumentIcon::LinkedImage;
  if (EndsWithNoCase(name, ".phfile") || ContainsNoCase(d.extraInfo, ".phfile")) return DocumentIcon::LinkedFile;
  if (d.hasBinaryData) return DocumentIcon::EmbeddedFile;
  if (user_text::EqualsNoCase(user_text::Trim(d.orientation), "L")) return DocumentIcon::Landscape;
  return DocumentIcon::Document;
}

DocumentTraits CKXDocumentHierarchyField::TraitsOf(DATA4* documents) {
  DocumentTraits d;
  if (!documents) return d;
  d.placeholderType = Text(documents, "plholdtype");
  d.type = Text(documents, "type");
  d.fileName = Text(documents, "schedule");
  d.outlookType = Text(documents, "outlooktyp");
  // Both field spellings are tried, and the first non-empty one wins.
  if (d.outlookType.empty()) d.outlookType = Text(documents, "outlooktype");
  // Any non-blank text in the field counts as binary data being present.
  d.hasBinaryData = !Text(documents, "bindata").empty();
  d.orientation = Text(documents, "orient");
  d.extraInfo = Text(documents, "exinfo");
  return d;
}

int CKXDocumentHierarchyField::IconId(DocumentIcon icon) { return kFirstIconId + static_cast<int>(icon); }

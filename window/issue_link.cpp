/*
 * Builds "kx:" issue links from a grid row and follows them. GetIssueLink reads the row's trimmed
 * docid, objecttype, objectid and field through CurrentIssueRow and passes them to MakeIssueLink.
 * FollowIssueLink then checks the document table for a placeholder before it hands the link to the
 * host frame.
 */
#include "window/issue_link.h"

#include "host/host_services.h"
#include "host/main_frame.h"
#include "store/codebase_rowset.h"
#include "users/user_text.h"
#include "window/text_cut.h"
#include "xbase/base/error.h"
#include "xbase/expr/expression.h"

namespace {

constexpr std::string_view kLinkPrefix = "kx:";
constexpr std::string_view kIssuesPart = "Issues";

struct ObjectType {
  std::string_view stored;
  std::string_view code;
};
// A type matches either by its stored name or by its code, so both forms give the same code.
constexpr ObjectType kObjectTypes[] = {
    {"TaskType_Cell", "CC"},
    {"TaskType_Document", "CD"},
    {"TaskType_Paragraph", "CP"},
    {"TaskType_Section", "CS"},
};

// The document table of a client file, its identifier tag, and the documents
// an issue link may name.
constexpr const char* kDocumentsAlias = "SH";
constexpr const char* kDocumentsTag = "T1";
constexpr std::string_view kLinkedDocumentFilter = "prg='ac' & type<>'X' & TRIM(kxguid)=";

// Values are trimmed, so a docid made only of spaces counts as no document.
std::string RowText(const CurrentIssueRow& row, std::string_view key) {
  return user_text::Trim(row.GetValue(key).ToString());
}

}  // namespace

std::string GetObjectTypeCode(std::string_view objectType) {
  for (const ObjectType& type : kObjectTypes) {
    if (objectType == type.stored || objectType == type.code) return std::string(type.code);
  }
  return {};
}

std::string MakeIssueLink(std::string_view docId, std::string_view objectType, std::string_view objectId,
                          std::string_view field) {
  std::string link(kLinkPrefix);
  link += docId;
  const std::string code = GetObjectTypeCode(objectType);
  // An unknown or empty object type gives the short form, for example "kx:D1", and drops the
  // object id and the field.
  if (code.empty()) return link;
  link.append("#").append(kIssuesPart).append(";").append(code);
  // For example, D1, TaskType_Cell, object 7 and field Amount give "kx:D1#Issues;CC;7;Amount".
  link.append(";").append(text_cut::CutBytes(objectId, kLinkPartLimit));
  link.append(";").append(text_cut::CutBytes(field, kLinkPartLimit));
  return link;
}

std::string GetIssueLink(const CurrentIssueRow& row) {
  if (!row.HasColumn("docid")) return {};
  const std::string docId = RowText(row, "docid");
  if (docId.empty()) return {};
  return MakeIssueLink(docId, RowText(row, "objecttype"), RowText(row, "objectid"), RowText(row, "field"));
}

bool IsPlaceholderDocument(CODE4* session, std::string_view docId) {
  if (!session) return false;
  try {
    // The id is quoted as a string constant so that no id can change the filter.
    const std::string filter = std::string(kLinkedDocumentFilter) + xbase::QuoteString(docId);
    CodeBaseRowset::Rowset documents(session, kDocumentsAlias, kDocumentsTag);
    if (!documents.IsOpen()) return false;
    documents.SetFilter(filter);
    documents.MoveFirst();
    // Only the first matching document is checked; when none is found, the document is not a
    // placeholder.
    if (documents.IsEOF()) return false;
    return !user_text::Trim(documents.GetValue("plholdtype").ToString()).empty();
  } catch (const CDBException&) {
    return false;
  } catch (const xbase::Error&) {
    return false;
  }
}

IssueLinkResult FollowIssueLink(const CurrentIssueRow& row, CODE4* session) {
  const std::string link = GetIssueLink(row);
  if (link.empty()) return IssueLinkResult::NoLink;
  // The placeholder check runs before the host lookup, so a placeholder is refused even without a
  // host frame. A null session skips the check.
  if (IsPlaceholderDocument(session, RowText(row, "docid"))) {
    host::KXMessageBox(kPlaceholderLinkMessage, host::MB_OK | host::MB_ICONINFORMATION, kPlaceholderLinkTitle);
    return IssueLinkResult::Placeholder;
  }
  host::CProcessDockFrame* frame = host::GetHostFrame();
  if (!frame) return IssueLinkResult::NoHost;
  frame->OpenLink(link);
  return IssueLinkResult::Opened;
}

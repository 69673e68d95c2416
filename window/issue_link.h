#pragma once
// Issue links: the "kx:" texts the host resolves to the place in the client
// file that an issue concerns, and following them from a grid (Drill Down,
// or a click on the document link of a row).
//
//   kx:DOCID                                 the document as a whole, or an
//                                            object of another kind
//   kx:DOCID#Issues;CODE;OBJECTID;FIELD      an object inside the document
//
// where CODE is one of the object type codes below.

#include <string>
#include <string_view>

#include "window/current_issue_row.h"

struct CODE4;

// The process URL the grids of the Issues window give the host.
inline constexpr const char* kIssuesProcessUrl = "kx:issues";

// The message, and its title, when the document is a placeholder.
inline constexpr const char* kPlaceholderLinkMessage =
    "Error: Placeholder document references cannot be executed by Papyrel";
inline constexpr const char* kPlaceholderLinkTitle = "Quorvane Papyrel";

// The longest object id or object field a link takes (longer ones are cut).
inline constexpr std::size_t kLinkPartLimit = 255;

// The code of a stored object type: "TaskType_Cell" CC, "TaskType_Document"
// CD, "TaskType_Paragraph" CP, "TaskType_Section" CS; one of the four codes
// stays as it is; anything else gives "".
std::string GetObjectTypeCode(std::string_view objectType);

// The link of an issue on document `docId`: the long form when the object
// type has a code, else the short form. The object id and field are cut to
// kLinkPartLimit bytes (never inside a UTF-8 character); an empty field
// leaves the link ending in ";".
std::string MakeIssueLink(std::string_view docId, std::string_view objectType, std::string_view objectId,
                          std::string_view field);

// The link of the row's issue; "" when the grid has no "docid" column or the
// issue has no document.
std::string GetIssueLink(const CurrentIssueRow& row);

// True when `session` has a document table (alias "SH") that holds the
// document `docId` (kind "ac", not of type "X") and that document is a
// placeholder (its "plholdtype" is not blank). False when the document is
// not found or cannot be read.
bool IsPlaceholderDocument(CODE4* session, std::string_view docId);

enum class IssueLinkResult {
  NoLink,       // no "docid" column, or the issue has no document
  Placeholder,  // refused with kPlaceholderLinkMessage
  NoHost,       // the main window is not the host frame
  Opened,       // handed to the host frame's OpenLink
};

// Follows the row's link: nothing without one; with a session, a
// placeholder document is refused with kPlaceholderLinkMessage (information
// icon, kPlaceholderLinkTitle); otherwise the link goes to the host frame's
// OpenLink. `session` may be null (no placeholder check).
IssueLinkResult FollowIssueLink(const CurrentIssueRow& row, CODE4* session);

#pragma once
// The text shown for one field of an issue in reports (the synchronisation
// report compares these texts between two copies of an issue).

#include <string>
#include <string_view>

namespace CodeBaseRowset { class Rowset; }

// The display text of field `fieldName` of the current record of `issues`:
// logical fields "True"/"False", other fields their text trimmed (memo rich
// text reduced to plain text); then `assignedto` as the user's name, `status`,
// `priority` and `type` as their texts, `docid` as the document's
// `schedule` and `sch_desc` from `documents` (empty when not found), and the
// date-times `reminder`, `completeon`, `clearedon`, `createdon` and
// `modifiedon` in local time in the user's regional form (dates without
// time, `starton` and `dueon`, as stored). A text
// longer than 50 characters is cut to 47 and " ...". "" when the table lacks
// the field.
std::string GetIssueFieldDisplayValue(CodeBaseRowset::Rowset& issues, CodeBaseRowset::Rowset* documents,
                                      std::string_view fieldName);

// The document's reference and description ("schedule sch_desc", trimmed),
// found in `documents` under the filter "kxguid='<id>' & prg='ac'" (the id
// quoted so that it cannot change the filter); "" when not found. The
// rowset's own filter is put back afterwards.
std::string GetDocumentDisplayText(CodeBaseRowset::Rowset& documents, const std::string& documentId);

// Cuts a text longer than 50 characters (not bytes) to its first 47 and " ...".
std::string CutDisplayValue(std::string text);

#pragma once
// Reference numbers (the `id` of an issue): the rules a number must keep, and
// the next free number for a new issue. The save rules and the grid's cell
// checks both take their rules and messages from here.
//
// A reference number is upper case, not empty, free of the characters
// ' " ? * ~ | and unique in its table (deleted records aside), as found
// through tag "T14".

#include <string>
#include <string_view>

#include "store/task_context.h"

struct DATA4;

inline constexpr const char* kReferenceNumberEmptyMessage = "Issue reference number cannot be empty.";
inline constexpr const char* kReferenceNumberCharactersMessage =
    "A reference number cannot contain any of the following characters:  * \" ? ' ~ |";
inline constexpr const char* kReferenceNumberDuplicateMessage =
    "Duplicate reference number - issue reference numbers must be unique.";

// Trimmed and upper-cased.
std::string NormaliseReferenceNumber(std::string_view number);
// True when the number holds one of ' " ? * ~ |.
bool HasForbiddenReferenceCharacter(std::string_view number);
// True when a record of the table other than a deleted one has this number,
// sought through tag "T14" with the number padded to the width of `id`. The
// table's position, tag and any record being appended are kept. False when
// the table has no "T14" tag or no `id` field.
bool ReferenceNumberExists(DATA4* table, std::string_view number);

// Where an issue with this number stands: the record of the first live issue
// that holds it (sought through tag "T14", any case), else whether only
// deleted issues hold it. The table's position, tag and any record being
// appended are kept; an error of the engine is left set for the caller.
struct IssueNumberLookup {
  long record = 0;       // 0: no live issue has the number
  bool deleted = false;  // no live issue has it, but a deleted one does
};
IssueNumberLookup FindIssueByNumber(DATA4* table, std::string_view number);

// "issue N is deleted" or "no issue numbered N": why FindIssueByNumber found
// no live issue, for messages.
std::string MissingIssueText(const IssueNumberLookup& lookup, std::string_view number);

// The message of the first rule the number breaks, or "" when it keeps them.
// The number is normalised first. An empty number is refused only when
// `emptyAllowed` is false. The duplicate check is skipped when `table` is
// null or when the number equals `unchangedFrom` (ignoring case and blanks),
// so that a record keeps its own number.
std::string ValidateReferenceNumber(DATA4* table, std::string_view number, bool emptyAllowed = true,
                                    std::string_view unchangedFrom = {});

// The next reference number for a new issue of `table`: the current user's
// prefix (from the host, with "-") followed by one more than the highest
// number in use under that prefix (deleted issues count: a deleted issue
// keeps its number, and no number is given out twice), zero-padded to the "IssuesPadding" setting
// and written in hexadecimal past 999999999999; numbers held by issues open in
// the task manager's editors and numbers found in the table, deleted or not,
// are passed over.
// "" when no number fits the width of `id`. The table's position, tag and any
// record being appended are kept.
std::string GetNextIssueNumber(DATA4* table, const IssueTaskContext* tasks);

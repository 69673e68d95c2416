#pragma once
// The per-issue steps of synchronising a checked-out copy with its master:
// comparing the field groups of one issue on both sides, carrying the
// winning side's values across, and adding a new issue to the other table.
//
// Field groups and their stamps:
//   description  kxdated     kxdated, id, subject, type, assignedto, docid, starton,
//                            dueon, priority, roll, archive, desc
//   resolution   kxdater     kxdater, status, reminder, percent, resolution
//   record       modifiedon  modifiedon, completeon, historycom, historycre, objectid,
//                            objecttype, field, clearedby, completeby
//   clearing     clearedon   cleared (with description), clearedon (with record)
// A side is newer in a group when its stamp is strictly later; a blank stamp
// is older than any date. A group whose stamps are equal goes from `b` (the
// master) into `a` wherever the values differ, so equal stamps do not spare
// the comparison of the group's fields. An issue's list of several types
// (the "tasks/types" list in `exinfo`) goes with `type`, by the description
// stamp; the rest of `exinfo` stays. kxguid, fileid, createdby and createdon
// are never changed.

#include <functional>
#include <string_view>

#include "store/codebase_rowset.h"
#include "sync/field_pairs.h"

namespace task_sync {

// Which groups are newer in `a` than in `b` (both standing on the same issue).
struct NewerGroups {
  bool record = false;
  bool description = false;
  bool resolution = false;
  bool clearing = false;
};
NewerGroups CompareStamps(VirtualRowset::Rowset& a, VirtualRowset::Rowset& b);

// Writes the field's value from the winner into the other rowset when the
// two differ: `a` into `b` with aWins, else `b` into `a`. Values are equal
// when both are numbers that compare equal, both are blank (empty, null or
// no text), or their texts are equal byte for byte. Returns true when it wrote.
bool UpdateField(VirtualRowset::Rowset& a, VirtualRowset::Rowset& b, std::string_view fieldName, bool aWins);

// What UpdateRowset wrote: which side took values from the other.
struct MergeOutcome {
  bool changedA = false;
  bool changedB = false;
};

// Brings the issue on which both rowsets stand up to date on both sides,
// group by group, then commits both. The reference number goes across only
// when the other table has no issue with that number.
MergeOutcome UpdateRowset(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b);

// The fields UpdateRowset reads, looked up once in the tables of `a` and `b`
// for a merge of many issues. When their AllSame is true on two records,
// UpdateRowset would write nothing to either.
FieldPairs MergedFields(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b);

// UpdateRowset with the fields looked up beforehand (MergedFields of the same
// two rowsets). The outcome is the same; fields stored alike on both sides
// are passed over without building their values, and the reference number
// is sought only when the two numbers differ.
MergeOutcome UpdateRowset(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, const FieldPairs& fields);

// The same, calling `beforeWrite(intoA)` once for each side just before its
// record is first written (while it still holds what it held), so that the
// caller can keep the record as it was.
MergeOutcome UpdateRowset(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, const FieldPairs& fields,
                          const std::function<void(bool intoA)>& beforeWrite);

// Appends the current issue of `source` to `target` with every field the
// issue table defines (its creation date and `exinfo` included), but with an
// empty reference number when `target` already has that number. Returns true.
bool InsertRowset(CodeBaseRowset::Rowset& source, CodeBaseRowset::Rowset& target);

}  // namespace task_sync

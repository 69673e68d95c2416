#pragma once
// Storing the types a user ticked for one issue: one type in `type`, several
// as "--" with their ids listed in `exinfo`, and the issue's `roll` and
// `archive` flags derived from the chosen types.

#include <string>
#include <string_view>
#include <vector>

#include "custom/issue_types.h"
#include "host/settings_collection.h"

namespace custom {

// The fields of the current issue record that choosing types reads and
// writes. A rowset adapter implements it over the issue table; tests use a
// map.
class IssueRecordFields {
 public:
  virtual ~IssueRecordFields() = default;
  // The field's text as stored (a missing field reads empty).
  virtual std::string GetFieldText(std::string_view field) const = 0;
  virtual void SetFieldText(std::string_view field, std::string_view text) = 0;
  // Writes the record to its table.
  virtual void Commit() = 0;
};

struct SaveIssueTypesOptions {
  // The user ticked or unticked an entry with the mouse: several types then
  // report the analytics event "Multiple issue types".
  bool changedByMouse = false;
  // Where the choice was made, for the event's "location" member.
  std::string location = "browse";
};

// Stores the ticked types (catalogue entries in catalogue order, element
// index as item data) on the current issue:
// - roll and retain are true only when every ticked type rolls forward / is
//   retained (a missing key counts as false); with no type ticked they are
//   the None type's flags;
// - no type or one type: `type`, `roll` and `archive` are written unless the
//   new type text equals the current one, in which case nothing is written;
// - several types: `exinfo` gets the list, `type` "--", and the flags; always
//   written.
// The record is committed in every case. Returns true when it wrote fields.
bool SaveIssueTypes(const host::CXMLValueCollection& catalogue, const std::vector<TypeListItem>& ticked,
                    IssueRecordFields& record, const SaveIssueTypesOptions& options = {});

// The analytics event reported when an issue gets several types.
inline constexpr std::string_view kMultipleTypesEvent = "Multiple issue types";

}  // namespace custom

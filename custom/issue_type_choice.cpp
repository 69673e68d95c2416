/*
 * Writes the issue types a user ticked onto the current record through the IssueRecordFields
 * interface. Each ticked type's flags are read from the catalogue collection. A choice of several
 * types made with the mouse is reported to host analytics with the count and the location.
 */
#include "custom/issue_type_choice.h"

#include <json/value.h>

#include "custom/text_compare.h"
#include "host/host_services.h"

namespace custom {
namespace {

// Flags are stored in the record as "T" or "F".
std::string_view Flag(bool value) { return value ? "T" : "F"; }

}  // namespace

bool SaveIssueTypes(const host::CXMLValueCollection& catalogue, const std::vector<TypeListItem>& ticked,
                    IssueRecordFields& record, const SaveIssueTypesOptions& options) {
  const std::string currentType = record.GetFieldText("type");

  bool roll = true;
  bool retain = true;
  std::vector<std::string> ids;
  for (const TypeListItem& item : ticked) {
    const std::string path = TypeElementPath(item.elementIndex);
    // Once a flag is false it is not read again, so a single ticked type without roll forward
    // clears the flag for the issue.
    if (roll) roll = catalogue.GetBooleanValue(path + std::string(kRollForwardKey));
    if (retain) retain = catalogue.GetBooleanValue(path + std::string(kArchiveKey));
    ids.push_back(item.id);
  }

  bool wrote = false;
  if (ids.size() <= 1) {
    std::string newType;
    if (ids.empty()) {
      roll = catalogue.GetBooleanValue(std::string(kTypeNonePath) + std::string(kRollForwardKey));
      retain = catalogue.GetBooleanValue(std::string(kTypeNonePath) + std::string(kArchiveKey));
    } else {
      newType = ids.front();
    }
    // The stored field is blank-padded; its padding is not part of the type.
    if (Trim(newType) != TrimRight(currentType)) {
      record.SetFieldText("type", newType);
      record.SetFieldText("roll", Flag(roll));
      record.SetFieldText("archive", Flag(retain));
      wrote = true;
    }
  } else {
    // The several-types path writes even when the same list was already stored.
    record.SetFieldText("exinfo", SetChosenIssueTypes(record.GetFieldText("exinfo"), ids));
    record.SetFieldText("type", kMultipleTypes);
    record.SetFieldText("roll", Flag(roll));
    record.SetFieldText("archive", Flag(retain));
    wrote = true;
    if (options.changedByMouse) {
      Json::Value payload(Json::objectValue);
      payload["number of types"] = static_cast<Json::UInt>(ids.size());
      payload["location"] = options.location;
      host::KXAnalyticsEvent(std::string(kMultipleTypesEvent), payload);
    }
  }
  record.Commit();
  return wrote;
}

}  // namespace custom

// Paste in the issue grids: the issues on the clipboard become new issues.
#include <algorithm>
#include <string>
#include <vector>

#include "events/issue_event_record.h"
#include "events/issue_events.h"
#include "grid/data_set.h"
#include "grid/record_clipboard.h"
#include "store/issue_record.h"
#include "window/task_browse.h"
#include "users/user_text.h"

namespace {

// What a copy takes from the copied issue, in the order it is stored (each
// through the grid callback's field rules, as if typed): the type before the
// flags it presets, the status before the percentage it couples. Identity,
// reference number, creator, history and the stamps are the new issue's
// own: its defaults, or what the rules stamp as the values are stored.
constexpr const char* kCopiedFields[] = {
    "subject",  "desc",    "type",   "exinfo",   "priority",   "assignedto", "docid",      "fileid",
    "objectid", "objecttype", "field", "starton", "dueon",      "reminder",   "roll",       "archive",
    "status",   "percent", "resolution", "cleared",
};

bool Names(const grid::RecordBlock& block, const char* field) {
  return std::any_of(block.fields.begin(), block.fields.end(),
                     [&](const std::string& f) { return user_text::EqualsNoCase(f, field); });
}

}  // namespace

std::vector<std::string> CKXTaskBrowse::PasteFields(const grid::RecordBlock& block) {
  // Only issues are pasted as issues: records of another table name no
  // issue identity.
  if (!Names(block, "kxguid") || !Names(block, "subject")) return {};
  return {std::begin(kCopiedFields), std::end(kCopiedFields)};
}

void CKXTaskBrowse::RecordPasted(long record) {
  grid::CDataSet* data = GetDataSet();
  DATA4* table = IssueTable();
  if (!data || !table || !data->GoToRecord(record)) return;
  events::RaiseIssueEvent(events::kIssueCreatedEvent, table, GetIssueFieldText(table, "kxguid"),
                          GetIssueFieldText(table, "id"));
}

#include "sync/issue_join.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "store/text_trim.h"
#include "sync/rowset_keys.h"

namespace task_sync {
namespace {

// One side's records of one identifier, in tag order.
struct Group {
  std::string guid;
  long any = 0;
  long live = 0;
  bool liveNew = false;  // a live record created after the last sync
  bool liveOld = false;  // a live record created before it
  std::vector<long> liveRecords;
};

struct Side {
  std::vector<Group> groups;
  int withoutIdentifier = 0;
};

// The creation stamp of the handle's record: a character stamp is read from
// its text; any other kind through the rowset, standing on the record.
double CreatedOn(CodeBaseRowset::Rowset& rowset, FIELD4* created, long record) {
  if (created == nullptr) return 0.0;
  if (f4type(created) == 'C') return StampFromText(f4str(created));
  rowset.SetBookmark(CodeBaseRowset::Bookmark(static_cast<std::uint32_t>(record)));
  return StampOf(rowset, "createdon");
}

void ThrowOnError(CodeBaseRowset::Rowset& rowset) {
  CODE4* code = rowset.GetCodeBase();
  if (code != nullptr && code->errorCode < 0) {
    const std::string text = code->errorText;
    code->errorCode = 0;
    throw CDBException(std::string(CodeBaseRowset::kExceptionPrefix) + text);
  }
}

Side WalkSide(CodeBaseRowset::Rowset& rowset, double lastSync) {
  Side side;
  DATA4* table = rowset.GetTable();
  if (table == nullptr) return side;
  TAG4* tag = d4tag(table, "T1");
  FIELD4* guidField = d4field(table, "kxguid");
  if (tag == nullptr || guidField == nullptr) return side;
  FIELD4* created = d4field(table, "createdon");
  d4tag_select(table, tag);
  std::vector<std::pair<long, bool>> toStamp;  // records whose stamp a non-character field holds
  for (int rc = d4top(table); rc == r4success && !d4eof(table); rc = d4skip(table, 1)) {
    const long record = d4recno(table);
    const bool deleted = d4deleted(table) != 0;
    std::string guid(text::TrimRight(f4str(guidField)));
    if (guid.empty()) {
      if (!deleted) ++side.withoutIdentifier;
      continue;
    }
    if (side.groups.empty() || side.groups.back().guid != guid) {
      side.groups.emplace_back();
      side.groups.back().guid = std::move(guid);
    }
    Group& group = side.groups.back();
    if (group.any == 0) group.any = record;
    if (deleted) continue;
    if (group.live == 0) group.live = record;
    group.liveRecords.push_back(record);
    if (created != nullptr && f4type(created) != 'C') {
      toStamp.emplace_back(record, false);
      continue;
    }
    const double stamp = CreatedOn(rowset, created, record);
    group.liveNew = group.liveNew || stamp > lastSync;
    group.liveOld = group.liveOld || stamp < lastSync;
  }
  ThrowOnError(rowset);
  if (!toStamp.empty()) {
    // Rare: a table whose creation stamp is not a text; read through the rowset.
    for (Group& group : side.groups) {
      for (long record : group.liveRecords) {
        const double stamp = CreatedOn(rowset, created, record);
        group.liveNew = group.liveNew || stamp > lastSync;
        group.liveOld = group.liveOld || stamp < lastSync;
      }
    }
  }
  // The tag orders its keys so already; a key expression other than the
  // plain field could order them otherwise, and the merge below needs them
  // in one order.
  const auto less = [](const Group& a, const Group& b) { return CompareKeys(a.guid, b.guid) < 0; };
  if (!std::is_sorted(side.groups.begin(), side.groups.end(), less)) {
    std::stable_sort(side.groups.begin(), side.groups.end(), less);
    // Equal identifiers that the tag did not keep together become one group.
    std::vector<Group> merged;
    for (Group& group : side.groups) {
      if (merged.empty() || merged.back().guid != group.guid) {
        merged.push_back(std::move(group));
        continue;
      }
      Group& into = merged.back();
      if (into.live == 0) into.live = group.live;
      into.liveNew = into.liveNew || group.liveNew;
      into.liveOld = into.liveOld || group.liveOld;
      into.liveRecords.insert(into.liveRecords.end(), group.liveRecords.begin(), group.liveRecords.end());
    }
    side.groups = std::move(merged);
  }
  return side;
}

}  // namespace

int CompareKeys(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (const int c = std::memcmp(a.data(), b.data(), common); c != 0) return c;
  // The shorter one goes on in blanks.
  const std::string& longer = a.size() > b.size() ? a : b;
  for (std::size_t i = common; i < longer.size(); ++i) {
    const auto c = static_cast<unsigned char>(longer[i]);
    if (c == ' ') continue;
    const int sign = c > ' ' ? 1 : -1;
    return a.size() > b.size() ? sign : -sign;
  }
  return 0;
}

IssueJoin JoinIssues(CodeBaseRowset::Rowset& copy, CodeBaseRowset::Rowset& master, double lastSync) {
  Side copySide = WalkSide(copy, lastSync);
  Side masterSide = WalkSide(master, lastSync);
  IssueJoin join;
  join.withoutIdentifier = copySide.withoutIdentifier + masterSide.withoutIdentifier;
  join.issues.reserve(std::max(copySide.groups.size(), masterSide.groups.size()));
  std::size_t c = 0;
  std::size_t m = 0;
  auto addLive = [&join](std::vector<LiveRecord>& into, const Group& group) {
    for (long record : group.liveRecords) into.push_back(LiveRecord{record, join.issues.size() - 1});
  };
  join.copyLive.reserve(copySide.groups.size());
  join.masterLive.reserve(masterSide.groups.size());
  while (c < copySide.groups.size() || m < masterSide.groups.size()) {
    const Group* fromCopy = c < copySide.groups.size() ? &copySide.groups[c] : nullptr;
    const Group* fromMaster = m < masterSide.groups.size() ? &masterSide.groups[m] : nullptr;
    if (fromCopy && fromMaster) {
      const int order = CompareKeys(fromCopy->guid, fromMaster->guid);
      if (order < 0) fromMaster = nullptr;
      if (order > 0) fromCopy = nullptr;
    }
    JoinedIssue issue;
    issue.guid = fromCopy ? fromCopy->guid : fromMaster->guid;
    if (fromCopy) {
      issue.copyAny = fromCopy->any;
      issue.copyLive = fromCopy->live;
      issue.copyHasNew = fromCopy->liveNew;
      ++c;
    }
    if (fromMaster) {
      issue.masterAny = fromMaster->any;
      issue.masterLive = fromMaster->live;
      issue.masterHasOld = fromMaster->liveOld;
      ++m;
    }
    join.issues.push_back(std::move(issue));
    if (fromCopy) addLive(join.copyLive, *fromCopy);
    if (fromMaster) addLive(join.masterLive, *fromMaster);
  }
  return join;
}

}  // namespace task_sync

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

// One record of a side, as the walk in record order met it.
struct Entry {
  std::string guid;
  long record = 0;
  bool deleted = false;
  double created = 0.0;
};

// Reads every record of the side's table once, in record order (long
// sequential reads), then orders them as its `T1` tag does: by key, equal
// keys by record number. A table without the tag holds nothing to match.
Side WalkSide(CodeBaseRowset::Rowset& rowset, double lastSync) {
  Side side;
  DATA4* table = rowset.GetTable();
  if (table == nullptr) return side;
  FIELD4* guidField = d4field(table, "kxguid");
  if (d4tag(table, "T1") == nullptr || guidField == nullptr) return side;
  FIELD4* created = d4field(table, "createdon");
  const bool textStamp = created == nullptr || f4type(created) == 'C';
  d4tag_select(table, nullptr);
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(std::max(0L, d4reccount(table))));
  for (int rc = d4top(table); rc == r4success && !d4eof(table); rc = d4skip(table, 1)) {
    Entry entry;
    entry.record = d4recno(table);
    entry.deleted = d4deleted(table) != 0;
    entry.guid = std::string(text::TrimRight(f4str(guidField)));
    if (entry.guid.empty()) {
      if (!entry.deleted) ++side.withoutIdentifier;
      continue;
    }
    if (!entry.deleted && textStamp) entry.created = CreatedOn(rowset, created, entry.record);
    entries.push_back(std::move(entry));
  }
  ThrowOnError(rowset);
  if (!textStamp) {
    // Rare: a table whose creation stamp is not a text; read through the rowset.
    for (Entry& entry : entries) {
      if (!entry.deleted) entry.created = CreatedOn(rowset, created, entry.record);
    }
  }
  // Stable: equal keys stay in record order, as the tag keeps them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return CompareKeys(a.guid, b.guid) < 0; });
  for (Entry& entry : entries) {
    if (side.groups.empty() || side.groups.back().guid != entry.guid) {
      side.groups.emplace_back();
      side.groups.back().guid = std::move(entry.guid);
    }
    Group& group = side.groups.back();
    if (group.any == 0) group.any = entry.record;
    if (entry.deleted) continue;
    if (group.live == 0) group.live = entry.record;
    group.liveRecords.push_back(entry.record);
    group.liveNew = group.liveNew || entry.created > lastSync;
    group.liveOld = group.liveOld || entry.created < lastSync;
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

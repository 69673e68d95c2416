#pragma once
// An issue's fields as they are at one moment, and the change from there to
// the record as it is later: the before half of a history entry, taken just
// before a write, and the entry made from it just after.

#include <map>
#include <string>
#include <vector>

#include "history/history_entry.h"

struct DATA4;

namespace history {

// Field name (lower case) -> value as stored (trimmed; a memo's whole text).
using IssueFields = std::map<std::string, std::string>;

// The fields of the record `issues` stands on (nothing when it is at the end).
IssueFields ReadIssueFields(DATA4* issues);

// The changes from `before` to `after`, field by field in name order; memo
// texts as plain text with their RTF kept where a side held rich text.
std::vector<FieldChange> FieldChanges(const IssueFields& before, const IssueFields& after);

class IssueSnapshot {
 public:
  // The issue `issues` stands on, as it is now.
  explicit IssueSnapshot(DATA4* issues);
  // No issue yet (one that is being created).
  IssueSnapshot() = default;

  bool Empty() const { return fields_.empty(); }
  const IssueFields& Fields() const { return fields_; }
  const std::string& Guid() const;

  // The entry for the change from this snapshot to the record `issues`
  // stands on now (a new issue when the snapshot is empty). Its changes are
  // empty when nothing changed.
  Entry ChangeTo(DATA4* issues, const std::string& action, const std::string& user) const;
  // The entry for the issue's deletion.
  Entry Deleted(const std::string& user) const;

 private:
  IssueFields fields_;
};

// The entry that states every field of an issue as it is (the start of an
// issue's history when the history begins after the issue).
Entry BaselineEntry(const IssueFields& fields, const std::string& user);

}  // namespace history

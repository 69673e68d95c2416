#pragma once
// The issue event record of one issue together with the texts it points to.
// The record's text pointers point into this object, so it is neither copied
// nor moved: build it where it is used, keep it alive for the call that takes
// the record.

#include <string>

#include "events/issue_event_record.h"

struct DATA4;

namespace events {

class IssueEventData {
 public:
  // Reads the current record of `issues` (an issue table; a record being
  // appended counts as current) the way the event record describes it:
  // texts without trailing blanks, `desc` and `resolution` as plain text, the
  // type ids of a "--" issue from `exinfo`, the document's `schedule` through
  // the environment's open table with alias "SH" (tag "T6"), the display names
  // of the four user fields, the status and priority numbers, the logical
  // fields and the dates. Fields the table lacks read as blank. Reads only:
  // the issue table and the document table are left where they stood, and an
  // engine error raised by the document lookup is cleared again.
  explicit IssueEventData(DATA4* issues);

  IssueEventData(const IssueEventData&) = delete;
  IssueEventData& operator=(const IssueEventData&) = delete;

  const IssueEventRecord& Record() const { return record_; }

 private:
  struct Texts {
    std::string kxguid, fileid, id, document, subject, desc, resolution, type, objecttype,
        objectid, docid, field, status, priority, assignedto, assignedtoName, createdby,
        createdbyName, completeby, completebyName, clearedby, clearedbyName;
  };

  void PointRecordAtTexts();

  Texts texts_;
  IssueEventRecord record_;
};

// The record's number for a status code (N 0, I 1, W 2, D 3, C 4, any case)
// and a priority code ("2" 0, "0" 2); 0 and 1 for any other code.
int StatusNumberForEvent(const std::string& status);
int PriorityNumberForEvent(const std::string& priority);

// The `schedule` (trimmed) of the document with identifier `docid` in the
// environment's open table with alias "SH", sought in its tag "T6"; empty when
// `docid` is empty or the table, the tag or the document is not there.
std::string DocumentReferenceForEvent(DATA4* issues, const std::string& docid);

// The type text of an issue for the event record: `type`, or for "--" the
// non-empty type ids listed in `exinfo` joined by "," when there are any.
std::string TypeTextForEvent(const std::string& type, const std::string& exinfo);

}  // namespace events

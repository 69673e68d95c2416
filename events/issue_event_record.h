#pragma once
// The issue event record: the fixed block of 280 bytes that describes one
// issue to the host's scripting library when an issue is created, changed or
// deleted. Both sides of the call compile against this one declaration, and
// the offsets are part of the contract with the host, so each one is checked
// below.
//
// Texts are pointers to zero-terminated UTF-8 strings that stay valid for the
// duration of the call only (IssueEventData owns them on the module's side).
// Dates are GMT day counts as stored, 0 when the field is blank. Logical
// fields are -1 (true) or 0 (false).

#include <cstddef>
#include <cstdint>

namespace events {

// Event codes handed to the event-script runner.
inline constexpr int kIssueCreatedEvent = 36;  // first save of a new issue
inline constexpr int kIssueChangedEvent = 37;  // an existing issue saved with changes
inline constexpr int kIssueDeletedEvent = 38;  // an issue deleted
inline constexpr int kIssueRestoredEvent = 39;  // a deleted issue brought back (undo, Restore)

inline constexpr std::uint64_t kIssueEventRecordSize = 280;

struct IssueEventRecord {
  std::uint64_t size = kIssueEventRecordSize;
  const char* kxguid = "";
  const char* fileid = "";
  const char* id = "";
  const char* document = "";  // the `schedule` of the document named by `docid`
  const char* subject = "";
  const char* desc = "";        // plain text
  const char* resolution = "";  // plain text
  const char* type = "";        // a "--" issue: its type ids joined by ","
  const char* objecttype = "";
  const char* objectid = "";
  const char* docid = "";
  const char* field = "";
  const char* status = "";
  const char* priority = "";
  const char* assignedto = "";
  const char* assignedtoName = "";
  const char* createdby = "";
  const char* createdbyName = "";
  const char* completeby = "";
  const char* completebyName = "";
  const char* clearedby = "";
  const char* clearedbyName = "";
  std::int32_t statusNumber = 0;    // N 0, I 1, W 2, D 3, C 4; any other code 0
  std::int32_t priorityNumber = 1;  // "2" 0, "0" 2; any other code 1
  std::int32_t percent = 0;
  std::int16_t cleared = 0;
  std::int16_t archive = 0;
  std::int16_t roll = 0;
  std::int16_t reserved1 = 0;
  std::int32_t reserved2 = 0;
  double reminder = 0;
  double dueon = 0;
  double starton = 0;
  double modifiedon = 0;
  double createdon = 0;
  double completeon = 0;
  double clearedon = 0;
  double kxdated = 0;
  double kxdater = 0;
};

static_assert(sizeof(void*) == 8, "the event record holds 64-bit pointers");
static_assert(sizeof(IssueEventRecord) == kIssueEventRecordSize);
static_assert(offsetof(IssueEventRecord, size) == 0);
static_assert(offsetof(IssueEventRecord, kxguid) == 8);
static_assert(offsetof(IssueEventRecord, fileid) == 16);
static_assert(offsetof(IssueEventRecord, id) == 24);
static_assert(offsetof(IssueEventRecord, document) == 32);
static_assert(offsetof(IssueEventRecord, subject) == 40);
static_assert(offsetof(IssueEventRecord, desc) == 48);
static_assert(offsetof(IssueEventRecord, resolution) == 56);
static_assert(offsetof(IssueEventRecord, type) == 64);
static_assert(offsetof(IssueEventRecord, objecttype) == 72);
static_assert(offsetof(IssueEventRecord, objectid) == 80);
static_assert(offsetof(IssueEventRecord, docid) == 88);
static_assert(offsetof(IssueEventRecord, field) == 96);
static_assert(offsetof(IssueEventRecord, status) == 104);
static_assert(offsetof(IssueEventRecord, priority) == 112);
static_assert(offsetof(IssueEventRecord, assignedto) == 120);
static_assert(offsetof(IssueEventRecord, assignedtoName) == 128);
static_assert(offsetof(IssueEventRecord, createdby) == 136);
static_assert(offsetof(IssueEventRecord, createdbyName) == 144);
static_assert(offsetof(IssueEventRecord, completeby) == 152);
static_assert(offsetof(IssueEventRecord, completebyName) == 160);
static_assert(offsetof(IssueEventRecord, clearedby) == 168);
static_assert(offsetof(IssueEventRecord, clearedbyName) == 176);
static_assert(offsetof(IssueEventRecord, statusNumber) == 184);
static_assert(offsetof(IssueEventRecord, priorityNumber) == 188);
static_assert(offsetof(IssueEventRecord, percent) == 192);
static_assert(offsetof(IssueEventRecord, cleared) == 196);
static_assert(offsetof(IssueEventRecord, archive) == 198);
static_assert(offsetof(IssueEventRecord, roll) == 200);
static_assert(offsetof(IssueEventRecord, reserved1) == 202);
static_assert(offsetof(IssueEventRecord, reserved2) == 204);
static_assert(offsetof(IssueEventRecord, reminder) == 208);
static_assert(offsetof(IssueEventRecord, dueon) == 216);
static_assert(offsetof(IssueEventRecord, starton) == 224);
static_assert(offsetof(IssueEventRecord, modifiedon) == 232);
static_assert(offsetof(IssueEventRecord, createdon) == 240);
static_assert(offsetof(IssueEventRecord, completeon) == 248);
static_assert(offsetof(IssueEventRecord, clearedon) == 256);
static_assert(offsetof(IssueEventRecord, kxdated) == 264);
static_assert(offsetof(IssueEventRecord, kxdater) == 272);

}  // namespace events

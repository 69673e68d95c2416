#include "events/issue_event_data.h"

#include <cmath>

#include "custom/issue_types.h"
#include "platform/date_time.h"
#include "platform/variant.h"
#include "store/issue_codes.h"
#include "store/issue_record.h"
#include "store/rich_text.h"
#include "xbase/codebase/codebase.h"

namespace events {
namespace {

std::string TrimRight(std::string text) {
  const std::size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string Text(DATA4* issues, const char* name) {
  FIELD4* field = d4field(issues, name);
  return field ? TrimRight(f4str(field)) : std::string();
}

std::string PlainMemo(DATA4* issues, const char* name) {
  FIELD4* field = d4field(issues, name);
  if (!field) return {};
  std::string text = f4str(field);
  RtfToPlainText(text);
  return TrimRight(std::move(text));
}

std::int16_t Logical(DATA4* issues, const char* name) {
  return GetIssueFieldLogical(issues, name) ? -1 : 0;
}

std::int32_t WholeNumber(DATA4* issues, const char* name) {
  const std::optional<double> value = platform::ParseNumber(Text(issues, name));
  if (!value || !std::isfinite(*value) || std::fabs(*value) > 2.0e9) return 0;
  return static_cast<std::int32_t>(std::lround(*value));
}

double Date(DATA4* issues, const char* name) {
  const std::string text = Text(issues, name);
  return text.find_first_not_of(' ') == std::string::npos ? 0.0 : platform::StringToDateTimeA(text, 0);
}

std::string DisplayName(const std::string& userId) {
  std::string stored, name;
  GetUserFullName(userId, stored, name);
  return name;
}

}  // namespace

int StatusNumberForEvent(const std::string& status) {
  const int number = GetStatusEventNumber(status);
  return number < 0 ? 0 : number;
}

int PriorityNumberForEvent(const std::string& priority) {
  const int number = GetPriorityEventNumber(priority);
  return number < 0 ? 1 : number;
}

std::string TypeTextForEvent(const std::string& type, const std::string& exinfo) {
  if (type != "--") return type;
  std::string joined;
  for (const std::string& id : custom::GetChosenIssueTypes(exinfo)) {
    if (!joined.empty()) joined += ',';
    joined += id;
  }
  return joined.empty() ? type : joined;
}

std::string DocumentReferenceForEvent(DATA4* issues, const std::string& docid) {
  if (!issues || docid.empty()) return {};
  CODE4* code = d4code(issues);
  DATA4* documents = d4data(code, "SH");
  if (!documents) return {};
  TAG4* tag = d4tag(documents, "T6");
  if (!tag) return {};

  // The document table is shared with the host's own views of it: look the
  // document up and put the table back exactly where it stood.
  const int errorBefore = code->errorCode;
  const std::shared_ptr<DATA4STATE> state = d4save_state(documents);
  d4tag_select(documents, tag);
  std::string schedule;
  if (d4seek(documents, docid.c_str()) == r4success) {
    // A seek matches on the length of the key given; a blank-padded or
    // shorter identifier must not pick up another document.
    FIELD4* key = d4field(documents, "kxguid");
    if (!key || TrimRight(f4str(key)) == docid) schedule = Text(documents, "schedule");
  }
  d4restore_state(documents, state);
  if (errorBefore == 0 && code->errorCode != 0) error4set(code, 0);

  const std::size_t start = schedule.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : schedule.substr(start);
}

IssueEventData::IssueEventData(DATA4* issues) {
  if (issues) {
    Texts& t = texts_;
    t.kxguid = Text(issues, "kxguid");
    t.fileid = Text(issues, "fileid");
    t.id = Text(issues, "id");
    t.subject = Text(issues, "subject");
    t.desc = PlainMemo(issues, "desc");
    t.resolution = PlainMemo(issues, "resolution");
    t.objecttype = Text(issues, "objecttype");
    t.objectid = Text(issues, "objectid");
    t.docid = Text(issues, "docid");
    t.field = Text(issues, "field");
    t.status = Text(issues, "status");
    t.priority = Text(issues, "priority");
    t.assignedto = Text(issues, "assignedto");
    t.createdby = Text(issues, "createdby");
    t.completeby = Text(issues, "completeby");
    t.clearedby = Text(issues, "clearedby");

    const std::string type = Text(issues, "type");
    t.type = type == "--" ? TypeTextForEvent(type, Text(issues, "exinfo")) : type;
    t.document = DocumentReferenceForEvent(issues, t.docid);
    t.assignedtoName = DisplayName(t.assignedto);
    t.createdbyName = DisplayName(t.createdby);
    t.completebyName = DisplayName(t.completeby);
    t.clearedbyName = DisplayName(t.clearedby);

    IssueEventRecord& r = record_;
    r.statusNumber = StatusNumberForEvent(t.status);
    r.priorityNumber = PriorityNumberForEvent(t.priority);
    r.percent = WholeNumber(issues, "percent");
    r.cleared = Logical(issues, "cleared");
    r.archive = Logical(issues, "archive");
    r.roll = Logical(issues, "roll");
    r.reminder = Date(issues, "reminder");
    r.dueon = Date(issues, "dueon");
    r.starton = Date(issues, "starton");
    r.modifiedon = Date(issues, "modifiedon");
    r.createdon = Date(issues, "createdon");
    r.completeon = Date(issues, "completeon");
    r.clearedon = Date(issues, "clearedon");
    r.kxdated = Date(issues, "kxdated");
    r.kxdater = Date(issues, "kxdater");
  }
  PointRecordAtTexts();
}

void IssueEventData::PointRecordAtTexts() {
  const Texts& t = texts_;
  IssueEventRecord& r = record_;
  r.kxguid = t.kxguid.c_str();
  r.fileid = t.fileid.c_str();
  r.id = t.id.c_str();
  r.document = t.document.c_str();
  r.subject = t.subject.c_str();
  r.desc = t.desc.c_str();
  r.resolution = t.resolution.c_str();
  r.type = t.type.c_str();
  r.objecttype = t.objecttype.c_str();
  r.objectid = t.objectid.c_str();
  r.docid = t.docid.c_str();
  r.field = t.field.c_str();
  r.status = t.status.c_str();
  r.priority = t.priority.c_str();
  r.assignedto = t.assignedto.c_str();
  r.assignedtoName = t.assignedtoName.c_str();
  r.createdby = t.createdby.c_str();
  r.createdbyName = t.createdbyName.c_str();
  r.completeby = t.completeby.c_str();
  r.completebyName = t.completebyName.c_str();
  r.clearedby = t.clearedby.c_str();
  r.clearedbyName = t.clearedbyName.c_str();
}

}  // namespace events

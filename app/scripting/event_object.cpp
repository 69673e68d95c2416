#include "app/scripting/event_object.h"

#include <json/writer.h>

#include "platform/date_time.h"

namespace scripting {
namespace {

using events::IssueEventRecord;
using platform::Variant;

struct TextField {
  const char* name;
  const char* IssueEventRecord::*member;
};

// The record's texts, in the record's order, by the names scripts see.
constexpr TextField kTextFields[] = {
    {"kxguid", &IssueEventRecord::kxguid},
    {"fileid", &IssueEventRecord::fileid},
    {"id", &IssueEventRecord::id},
    {"document", &IssueEventRecord::document},
    {"subject", &IssueEventRecord::subject},
    {"desc", &IssueEventRecord::desc},
    {"resolution", &IssueEventRecord::resolution},
    {"type", &IssueEventRecord::type},
    {"objecttype", &IssueEventRecord::objecttype},
    {"objectid", &IssueEventRecord::objectid},
    {"docid", &IssueEventRecord::docid},
    {"field", &IssueEventRecord::field},
    {"status", &IssueEventRecord::status},
    {"priority", &IssueEventRecord::priority},
    {"assignedto", &IssueEventRecord::assignedto},
    {"assignedtoName", &IssueEventRecord::assignedtoName},
    {"createdby", &IssueEventRecord::createdby},
    {"createdbyName", &IssueEventRecord::createdbyName},
    {"completeby", &IssueEventRecord::completeby},
    {"completebyName", &IssueEventRecord::completebyName},
    {"clearedby", &IssueEventRecord::clearedby},
    {"clearedbyName", &IssueEventRecord::clearedbyName},
};

struct DateField {
  const char* name;
  double IssueEventRecord::*member;
};

constexpr DateField kDateFields[] = {
    {"reminder", &IssueEventRecord::reminder},     {"dueon", &IssueEventRecord::dueon},
    {"starton", &IssueEventRecord::starton},       {"modifiedon", &IssueEventRecord::modifiedon},
    {"createdon", &IssueEventRecord::createdon},   {"completeon", &IssueEventRecord::completeon},
    {"clearedon", &IssueEventRecord::clearedon},   {"kxdated", &IssueEventRecord::kxdated},
    {"kxdater", &IssueEventRecord::kxdater},
};

Json::Value ToJson(const Variant& value) {
  using namespace platform;
  switch (value.vt()) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_DISPATCH:
      return Json::Value(Json::nullValue);
    case VT_BOOL:
      return Json::Value(value.BoolValue());
    case VT_DATE: {
      const double day = value.DoubleValue();
      return day > 0 ? Json::Value(Iso8601UtcFromOle(day)) : Json::Value(Json::nullValue);
    }
    case VT_BSTR:
      return Json::Value(value.BstrValue());
    default:
      break;
  }
  if (value.IsInteger()) return Json::Value(static_cast<Json::Int64>(value.IntegerValue()));
  if (value.IsNumeric()) return Json::Value(value.ToDouble().value_or(0));
  const std::optional<std::string> text = value.ToText();
  return text ? Json::Value(*text) : Json::Value(Json::nullValue);
}

}  // namespace

std::string EventName(int code) {
  switch (code) {
    case events::kIssueCreatedEvent: return "issue-created";
    case events::kIssueChangedEvent: return "issue-changed";
    case events::kIssueDeletedEvent: return "issue-deleted";
    case events::kIssueRestoredEvent: return "issue-restored";
    default: return {};
  }
}

std::shared_ptr<platform::IDispatch> MakeEventObject(const IssueEventRecord& record) {
  auto object = std::make_shared<platform::PropertyBag>();
  for (const TextField& f : kTextFields) {
    const char* text = record.*f.member;
    object->PutProperty(f.name, Variant::Bstr(text ? text : ""));
  }
  object->PutProperty("statusNumber", Variant::I4(record.statusNumber));
  object->PutProperty("priorityNumber", Variant::I4(record.priorityNumber));
  object->PutProperty("percent", Variant::I4(record.percent));
  object->PutProperty("cleared", Variant::Bool(record.cleared != 0));
  object->PutProperty("archive", Variant::Bool(record.archive != 0));
  object->PutProperty("roll", Variant::Bool(record.roll != 0));
  for (const DateField& f : kDateFields) object->PutProperty(f.name, Variant::Date(record.*f.member));
  return object;
}

Json::Value EventObjectToJson(const platform::IDispatch& object) {
  Json::Value json(Json::objectValue);
  for (const std::string& name : object.GetPropertyNames()) {
    const std::optional<Variant> value = object.GetProperty(name);
    json[name] = value ? ToJson(*value) : Json::Value(Json::nullValue);
  }
  return json;
}

Json::Value MakeEventJson(int code, const std::string& time, const std::string& identifier,
                          const std::string& number, const platform::Variant& eventObject) {
  Json::Value json(Json::objectValue);
  json["event"] = code;
  json["name"] = EventName(code);
  json["time"] = time;
  json["identifier"] = identifier;
  json["number"] = number;
  const std::shared_ptr<platform::IDispatch>& object = eventObject.DispatchValue();
  json["issue"] = object ? EventObjectToJson(*object) : Json::Value(Json::nullValue);
  return json;
}

std::string ToJsonLine(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

}  // namespace scripting

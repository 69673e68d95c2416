#pragma once
// The scripting library's event object: the issue event record copied into
// an automation object (the record's texts live only for the call that hands
// it over), and the JSON form of that object that the event log and the
// scripts receive.

#include <memory>
#include <string>

#include <json/value.h>

#include "events/issue_event_record.h"
#include "platform/variant.h"

namespace scripting {

// The event's name in logs and as a script's file name: "issue-created" (36),
// "issue-changed" (37), "issue-deleted" (38); empty for any other code.
std::string EventName(int code);

// An object holding every field of the record as a named property, in the
// record's order: texts as VT_BSTR, numbers as VT_I4, logical fields as
// VT_BOOL, dates as VT_DATE. Null texts read as empty.
std::shared_ptr<platform::IDispatch> MakeEventObject(const events::IssueEventRecord& record);

// An object's properties as a JSON object: texts as strings, numbers as
// numbers, booleans as booleans, dates as ISO 8601 UTC texts (null for no
// date), anything else as its text or null.
Json::Value EventObjectToJson(const platform::IDispatch& object);

// The whole JSON text of one event: code, name, time (ISO 8601 UTC), the
// issue's identifier and number, and the issue's fields.
Json::Value MakeEventJson(int code, const std::string& time, const std::string& identifier,
                          const std::string& number, const platform::Variant& eventObject);

// One line of JSON text (no line breaks inside, UTF-8 kept as it is).
std::string ToJsonLine(const Json::Value& value);

}  // namespace scripting

#include "history/history_entry.h"

#include <openssl/evp.h>

#include <memory>
#include <sstream>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include "platform/clock.h"
#include "platform/date_time.h"

namespace history {

namespace {

Json::Value ChangeJson(const FieldChange& change) {
  Json::Value value(Json::objectValue);
  value["field"] = change.field;
  value["before"] = change.before;
  value["after"] = change.after;
  if (!change.beforeRtf.empty()) value["beforeRtf"] = change.beforeRtf;
  if (!change.afterRtf.empty()) value["afterRtf"] = change.afterRtf;
  return value;
}

bool IsText(const Json::Value& object, const char* name) {
  return !object.isMember(name) || object[name].isString();
}

}  // namespace

std::string EntryText(const Entry& entry) {
  Json::Value value(Json::objectValue);
  value["seq"] = static_cast<Json::Int64>(entry.seq);
  value["at"] = entry.at;
  value["user"] = entry.user;
  value["kxguid"] = entry.kxguid;
  value["number"] = entry.number;
  value["action"] = entry.action;
  if (!entry.origin.empty()) {
    value["origin"] = entry.origin;
    value["originSeq"] = static_cast<Json::Int64>(entry.originSeq);
    value["originHash"] = entry.originHash;
  }
  if (!entry.note.empty()) value["note"] = entry.note;
  Json::Value changes(Json::arrayValue);
  for (const FieldChange& change : entry.changes) changes.append(ChangeJson(change));
  value["changes"] = changes;
  value["prev"] = entry.prev;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = false;  // non-ASCII escaped: the text is the same in any code page
  return Json::writeString(builder, value);
}

std::optional<Entry> ParseEntryText(const std::string& text) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["failIfExtra"] = true;
  Json::Value value;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (text.empty() || !reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return std::nullopt;
  if (!value.isObject() || !value["seq"].isIntegral() || !value["changes"].isArray()) return std::nullopt;
  for (const char* name : {"at", "user", "kxguid", "number", "action", "origin", "note", "prev", "originHash"})
    if (!IsText(value, name)) return std::nullopt;
  Entry entry;
  entry.seq = static_cast<long>(value["seq"].asInt64());
  entry.at = value.get("at", "").asString();
  entry.user = value.get("user", "").asString();
  entry.kxguid = value.get("kxguid", "").asString();
  entry.number = value.get("number", "").asString();
  entry.action = value.get("action", "").asString();
  entry.origin = value.get("origin", "").asString();
  entry.note = value.get("note", "").asString();
  entry.prev = value.get("prev", "").asString();
  entry.originHash = value.get("originHash", "").asString();
  if (value["originSeq"].isIntegral()) entry.originSeq = static_cast<long>(value["originSeq"].asInt64());
  for (const Json::Value& item : value["changes"]) {
    if (!item.isObject()) return std::nullopt;
    for (const char* name : {"field", "before", "after", "beforeRtf", "afterRtf"})
      if (!IsText(item, name)) return std::nullopt;
    entry.changes.push_back({item.get("field", "").asString(), item.get("before", "").asString(),
                             item.get("after", "").asString(), item.get("beforeRtf", "").asString(),
                             item.get("afterRtf", "").asString()});
  }
  return entry;
}

std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

std::string NowUtcText() { return platform::Iso8601UtcFromOle(platform::NowUtc()); }

}  // namespace history

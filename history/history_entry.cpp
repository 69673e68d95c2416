#include "history/history_entry.h"

#include <openssl/evp.h>

#include <charconv>
#include <memory>
#include <optional>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include "platform/clock.h"
#include "platform/date_time.h"

namespace history {

namespace {

// Appends the members of an entry's text. ASCII is written here; a text
// with other bytes is quoted by the JSON library itself, so that its escapes
// (UTF-8 to \\uXXXX, surrogate pairs, malformed bytes) stay exactly its own.
class EntryTextWriter {
 public:
  explicit EntryTextWriter(std::string& text) : text_(text) {}

  void Member(const char* name, const std::string& value, bool comma = true) {
    text_ += '"';
    text_ += name;
    text_ += "\":";
    Quoted(value);
    if (comma) text_ += ',';
  }
  void Number(const char* name, long value) {
    text_ += '"';
    text_ += name;
    text_ += "\":";
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_.append(digits, end);
    text_ += ',';
  }

 private:
  void Quoted(const std::string& value) {
    for (unsigned char c : value)
      if (c >= 0x80) {
        text_ += LibraryQuoted(value);
        return;
      }
    static constexpr char kHex[] = "0123456789abcdef";
    text_ += '"';
    std::size_t plain = 0;  // start of the run not yet copied
    for (std::size_t i = 0; i < value.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(value[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      text_.append(value, plain, i - plain);
      plain = i + 1;
      switch (c) {
        case '"': text_ += "\\\""; break;
        case '\\': text_ += "\\\\"; break;
        case '\b': text_ += "\\b"; break;
        case '\f': text_ += "\\f"; break;
        case '\n': text_ += "\\n"; break;
        case '\r': text_ += "\\r"; break;
        case '\t': text_ += "\\t"; break;
        default:
          text_ += "\\u00";
          text_ += kHex[c >> 4];
          text_ += kHex[c & 15];
      }
    }
    text_.append(value, plain, std::string::npos);
    text_ += '"';
  }

  std::string LibraryQuoted(const std::string& value) {
    if (!builder_) {
      builder_.emplace();
      (*builder_)["indentation"] = "";
      (*builder_)["emitUTF8"] = false;  // non-ASCII escaped: the text is the same in any code page
    }
    return Json::writeString(*builder_, Json::Value(value));
  }

  std::string& text_;
  std::optional<Json::StreamWriterBuilder> builder_;
};

bool IsText(const Json::Value& object, const char* name) {
  return !object.isMember(name) || object[name].isString();
}

}  // namespace

std::string EntryText(const Entry& entry) {
  // Written directly, in the form the JSON library gives it (members in name
  // order, no spaces): the text is made for every change, and building a
  // document of values first cost more than the change itself.
  std::string text;
  std::size_t size = 200 + entry.at.size() + entry.user.size() + entry.kxguid.size() + entry.number.size() +
                     entry.action.size() + entry.origin.size() + entry.originHash.size() + entry.note.size() +
                     entry.prev.size();
  for (const FieldChange& change : entry.changes)
    size += 64 + change.field.size() + change.before.size() + change.after.size() + change.beforeRtf.size() +
            change.afterRtf.size();
  text.reserve(size);
  EntryTextWriter out(text);
  text += '{';
  out.Member("action", entry.action);
  out.Member("at", entry.at);
  text += "\"changes\":[";
  bool first = true;
  for (const FieldChange& change : entry.changes) {
    if (!first) text += ',';
    first = false;
    text += '{';
    out.Member("after", change.after);
    if (!change.afterRtf.empty()) out.Member("afterRtf", change.afterRtf);
    out.Member("before", change.before);
    if (!change.beforeRtf.empty()) out.Member("beforeRtf", change.beforeRtf);
    out.Member("field", change.field, false);
    text += '}';
  }
  text += "],";
  out.Member("kxguid", entry.kxguid);
  if (!entry.note.empty()) out.Member("note", entry.note);
  out.Member("number", entry.number);
  if (!entry.origin.empty()) {
    out.Member("origin", entry.origin);
    out.Member("originHash", entry.originHash);
    out.Number("originSeq", entry.originSeq);
  }
  out.Member("prev", entry.prev);
  out.Number("seq", entry.seq);
  out.Member("user", entry.user, false);
  text += '}';
  return text;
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
  // The digest is fetched from its provider once: fetched again for every
  // entry (as EVP_sha256() does) it costs more than hashing the entry.
  static EVP_MD* const kSha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, kSha256 ? kSha256 : EVP_sha256(), nullptr) != 1)
    return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(length * 2, '0');
  for (unsigned int i = 0; i < length; ++i) {
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 15];
  }
  return hex;
}

std::string NowUtcText() { return platform::Iso8601UtcFromOle(platform::NowUtc()); }

}  // namespace history

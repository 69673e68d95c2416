/*
 * Moves records between the data set and the clipboard's record document. ReadRecords copies each
 * listed record's fields as text, RecordsToText writes the block as one-line JSON, and
 * RecordsFromText parses a document back, checking that every record has exactly one value per
 * field.
 */
#include "grid/record_clipboard.h"

#include <memory>
#include <sstream>

#include <json/json.h>

#include "grid/data_set.h"
#include "xbase/codebase/codebase.h"

namespace grid {

RecordBlock ReadRecords(CDataSet& data, const std::vector<long>& records) {
  RecordBlock block;
  // A data set without a table leaves the table name empty.
  if (data.Table()) block.table = d4file_name(data.Table());
  block.fields = data.GetFieldNames();
  for (long record : records) {
    // A record that cannot be made current is skipped, so the block may hold fewer records than
    // were asked for.
    if (!data.GoToRecord(record)) continue;
    std::vector<std::string> values;
    for (const std::string& field : block.fields) values.push_back(data.GetFieldString(field));
    block.records.push_back(std::move(values));
  }
  return block;
}

std::string RecordsToText(const RecordBlock& block) {
  Json::Value root(Json::objectValue);
  root["table"] = block.table;
  Json::Value& fields = root["fields"] = Json::Value(Json::arrayValue);
  for (const std::string& f : block.fields) fields.append(f);
  Json::Value& records = root["records"] = Json::Value(Json::arrayValue);
  for (const auto& record : block.records) {
    Json::Value values(Json::arrayValue);
    for (const std::string& v : record) values.append(v);
    records.append(std::move(values));
  }
  Json::StreamWriterBuilder writer;
  // An empty indentation writes the whole document on one line.
  writer["indentation"] = "";
  return Json::writeString(writer, root);
}

std::string LineNumbersToText(const std::vector<long>& records) {
  std::string text;
  for (long r : records) text += std::to_string(r) + "\n";
  return text;
}

bool RecordsFromText(const std::string& text, RecordBlock& block, std::string& error) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string why;
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &why) || !root.isObject() ||
      !root["fields"].isArray() || !root["records"].isArray()) {
    // A parse failure, a non-object root, or a missing fields or records array fails here; the
    // parser's own message is appended when it gave one.
    error = "the clipboard does not hold records" + (why.empty() ? std::string() : ": " + why);
    return false;
  }
  // The block is reset only after the outer shape checks out; a later failure returns with it
  // partly filled.
  block = RecordBlock{};
  block.table = root["table"].asString();
  for (const Json::Value& f : root["fields"]) {
    if (!f.isString()) {
      error = "the clipboard's records name a field that is not a text";
      return false;
    }
    block.fields.push_back(f.asString());
  }
  for (const Json::Value& record : root["records"]) {
    if (!record.isArray() || record.size() != block.fields.size()) {
      error = "the clipboard holds a record whose values do not match its fields";
      return false;
    }
    std::vector<std::string> values;
    // A value that is not a string, such as a number or null, is stored as empty text.
    for (const Json::Value& v : record) values.push_back(v.isString() ? v.asString() : std::string());
    block.records.push_back(std::move(values));
  }
  return true;
}

}  // namespace grid

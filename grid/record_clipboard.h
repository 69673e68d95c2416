#pragma once
// Whole records on the clipboard, in the grid's two private formats:
//  - "KX_DBRECORDS": the records themselves, as a JSON document
//    {"table": "<file name>", "fields": ["kxguid", ...], "records": [["...", ...], ...]}
//    with every field of each record as its stored text (memo fields whole);
//  - "DB_LINENUMBERS": the records' numbers, one per line.
// Another grid pastes them as new records; the numbers let the same grid
// find its own rows.

#include <string>
#include <vector>

namespace grid {

class CDataSet;

inline constexpr const char* kRecordsFormat = "KX_DBRECORDS";
inline constexpr const char* kLineNumbersFormat = "DB_LINENUMBERS";

struct RecordBlock {
  std::string table;
  std::vector<std::string> fields;
  std::vector<std::vector<std::string>> records;
};

// Reads the given records of the data set (each made current in turn).
RecordBlock ReadRecords(CDataSet& data, const std::vector<long>& records);
std::string RecordsToText(const RecordBlock& block);
std::string LineNumbersToText(const std::vector<long>& records);
// False, with `error` set, for a text that is not such a document.
bool RecordsFromText(const std::string& text, RecordBlock& block, std::string& error);

}  // namespace grid

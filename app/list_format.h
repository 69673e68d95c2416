#pragma once
// The three text forms of an issue listing:
//   table  an aligned text table (long cells cut to 47 characters and " ...")
//   csv    a header row of display names, then one row per issue (RFC 4180)
//   json   one array with an object per issue keyed by column key; logicals
//          are true/false, numbers are numbers, everything else is text

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/issue_list.h"

namespace app {

enum class ListFormat { Table, Csv, Json };

// "table", "csv", "json"; nullopt for anything else.
std::optional<ListFormat> ParseListFormat(std::string_view name);

// An aligned text table: titles, a rule, the rows (cells cut as above).
void WriteTextTable(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows,
                    std::ostream& out);

void WriteListing(const IssueListing& listing, ListFormat format, std::ostream& out);

}  // namespace app

#include "app/list_format.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include <json/json.h>

#include "platform/csv_text.h"
#include "store/field_display.h"

namespace app {
namespace {

// Width in characters (UTF-8 code points) of a text.
std::size_t Width(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void WriteTable(const IssueListing& listing, std::ostream& out) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : listing.rows) {
    std::vector<std::string> line;
    for (const ListCell& cell : row) line.push_back(cell.text);
    rows.push_back(std::move(line));
  }
  WriteTextTable(listing.titles, rows, out);
  out << listing.rows.size() << (listing.rows.size() == 1 ? " issue" : " issues") << '\n';
}

void WriteCsv(const IssueListing& listing, std::ostream& out) {
  auto writeLine = [&](auto cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << platform::CsvCell(cells[i]);
    out << "\r\n";
  };
  writeLine(listing.titles);
  for (const auto& row : listing.rows) {
    std::vector<std::string> cells;
    for (const ListCell& cell : row) cells.push_back(cell.text);
    writeLine(cells);
  }
}

// One value in JSON, on one line (jsoncpp escapes the text).
std::string JsonText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

Json::Value JsonValue(const ListCell& cell) {
  switch (cell.kind) {
    case ListCell::Kind::Logical: return cell.logical;
    case ListCell::Kind::Number:
      if (std::floor(cell.number) == cell.number && std::fabs(cell.number) < 1e15) {
        return static_cast<Json::Int64>(cell.number);
      }
      return cell.number;
    case ListCell::Kind::Text: break;
  }
  return cell.text;
}

// An array of objects whose keys keep the view's column order (a JSON
// library's object would sort them).
void WriteJson(const IssueListing& listing, std::ostream& out) {
  if (listing.rows.empty()) {
    out << "[]\n";
    return;
  }
  out << "[\n";
  for (std::size_t r = 0; r < listing.rows.size(); ++r) {
    const auto& row = listing.rows[r];
    out << "  {";
    const std::size_t n = std::min(row.size(), listing.keys.size());
    for (std::size_t i = 0; i < n; ++i) {
      out << (i ? ",\n    " : "\n    ") << JsonText(listing.keys[i]) << ": " << JsonText(JsonValue(row[i]));
    }
    out << (n ? "\n  }" : "}") << (r + 1 < listing.rows.size() ? ",\n" : "\n");
  }
  out << "]\n";
}

}  // namespace

void WriteTextTable(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows,
                    std::ostream& out) {
  const std::size_t n = titles.size();
  std::vector<std::vector<std::string>> lines;
  lines.push_back(titles);
  for (const auto& row : rows) {
    std::vector<std::string> line;
    for (std::size_t i = 0; i < n; ++i) line.push_back(i < row.size() ? CutDisplayValue(row[i]) : std::string());
    lines.push_back(std::move(line));
  }
  std::vector<std::size_t> widths(n, 0);
  for (const auto& line : lines)
    for (std::size_t i = 0; i < n; ++i) widths[i] = std::max(widths[i], Width(line[i]));
  auto writeLine = [&](const std::vector<std::string>& line) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
      text += line[i];
      if (i + 1 < n) text += std::string(widths[i] - Width(line[i]) + 2, ' ');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << '\n';
  };
  writeLine(lines.front());
  std::vector<std::string> rule;
  for (std::size_t w : widths) rule.push_back(std::string(w, '-'));
  writeLine(rule);
  for (std::size_t i = 1; i < lines.size(); ++i) writeLine(lines[i]);
}

std::optional<ListFormat> ParseListFormat(std::string_view name) {
  if (name == "table") return ListFormat::Table;
  if (name == "csv") return ListFormat::Csv;
  if (name == "json") return ListFormat::Json;
  return std::nullopt;
}

void WriteListing(const IssueListing& listing, ListFormat format, std::ostream& out) {
  switch (format) {
    case ListFormat::Table: WriteTable(listing, out); break;
    case ListFormat::Csv: WriteCsv(listing, out); break;
    case ListFormat::Json: WriteJson(listing, out); break;
  }
}

}  // namespace app

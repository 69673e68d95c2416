// history and verify: the history of a client file's issues, and its check.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <set>

#include <json/value.h>
#include <json/writer.h>

#include "app/cli/word_registry.h"
#include "app/client_session.h"
#include "app/commands.h"
#include "history/history_table.h"
#include "history/history_verify.h"
#include "xbase/codebase/codebase.h"

namespace app {
namespace {

struct HistoryOptions {
  std::string base;
  std::string number;
  std::string format = "text";
  bool seal = false;
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The issue table of the client file, opened on its own: the history is read
// and checked without the rest of the file (settings, users), so that a
// damaged part elsewhere does not keep anyone from checking it.
DATA4* OpenIssues(CODE4& code, const std::string& base, std::ostream& err) {
  const std::string path = TablePath(base, "ts");
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) {
    err << kProgramName << ": no client file at " << base << " (" << path << " is missing)\n";
    return nullptr;
  }
  DATA4* issues = d4open(&code, path.c_str());
  if (!issues) err << kProgramName << ": the issue table " << path << " cannot be opened: " << code.errorText << '\n';
  return issues;
}

Json::Value EntryJson(const history::StoredEntry& stored) {
  Json::Value value(Json::objectValue);
  value["record"] = static_cast<Json::Int64>(stored.record);
  value["hash"] = stored.hash;
  if (!stored.readable) {
    value["readable"] = false;
    return value;
  }
  const history::Entry& e = stored.entry;
  value["seq"] = static_cast<Json::Int64>(e.seq);
  value["at"] = e.at;
  value["user"] = e.user;
  value["kxguid"] = e.kxguid;
  value["number"] = e.number;
  value["action"] = e.action;
  value["origin"] = e.origin;
  value["note"] = e.note;
  value["prev"] = e.prev;
  Json::Value changes(Json::arrayValue);
  for (const history::FieldChange& c : e.changes) {
    Json::Value change(Json::objectValue);
    change["field"] = c.field;
    change["before"] = c.before;
    change["after"] = c.after;
    if (!c.beforeRtf.empty()) change["beforeRtf"] = c.beforeRtf;
    if (!c.afterRtf.empty()) change["afterRtf"] = c.afterRtf;
    changes.append(change);
  }
  value["changes"] = changes;
  return value;
}

std::string Shown(std::string text) {
  constexpr std::size_t kShown = 200;
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return "\"" + text + "\"";
}

void PrintEntry(const history::StoredEntry& stored, std::ostream& out) {
  if (!stored.readable) {
    out << "record " << stored.record << ": not a readable entry\n";
    return;
  }
  const history::Entry& e = stored.entry;
  out << "entry " << e.seq << "  " << e.at << "  " << e.user << "  " << e.action;
  if (!e.number.empty()) out << "  issue " << e.number;
  if (!e.origin.empty()) out << "  (from " << e.origin << ", its entry " << e.originSeq << ")";
  out << '\n';
  if (!e.note.empty()) out << "  " << e.note << '\n';
  for (const history::FieldChange& c : e.changes) out << "  " << c.field << ": " << Shown(c.before) << " -> " << Shown(c.after) << '\n';
}

int HistoryCommand(const HistoryOptions& o, std::ostream& out, std::ostream& err) {
  if (o.format != "text" && o.format != "json") {
    err << kProgramName << ": unknown format '" << o.format << "' (text or json)\n";
    return 2;
  }
  CODE4 code;
  DATA4* issues = OpenIssues(code, o.base, err);
  if (!issues) return 1;
  std::vector<history::StoredEntry> entries;
  std::string error;
  if (!history::ReadHistory(&code, history::HistoryPathFor(d4file_name(issues)), entries, error)) {
    err << kProgramName << ": " << error << '\n';
    return 1;
  }
  if (!o.number.empty()) {
    // The issue's entries, under any number it had: by its identifier.
    const std::string wanted = Upper(o.number);
    std::set<std::string> guids;
    for (const auto& stored : entries)
      if (stored.readable && Upper(stored.entry.number) == wanted) guids.insert(stored.entry.kxguid);
    d4tag_select(issues, d4tag(issues, "T14"));
    if (d4tag_selected(issues) && d4seek(issues, wanted.c_str()) == 0 && !d4deleted(issues))
      if (FIELD4* guid = d4field(issues, "kxguid")) guids.insert(f4trmstr(guid));
    if (guids.empty()) {
      err << kProgramName << ": no issue numbered " << o.number << " in " << o.base << " or its history\n";
      return 1;
    }
    std::erase_if(entries, [&](const history::StoredEntry& s) { return !s.readable || !guids.count(s.entry.kxguid); });
  }
  if (o.format == "json") {
    Json::Value list(Json::arrayValue);
    for (const auto& stored : entries) list.append(EntryJson(stored));
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    out << Json::writeString(builder, list) << '\n';
    return 0;
  }
  if (entries.empty()) out << "no history yet\n";
  for (const auto& stored : entries) PrintEntry(stored, out);
  return 0;
}

int VerifyCommand(const HistoryOptions& o, std::ostream& out, std::ostream& err) {
  CODE4 code;
  DATA4* issues = OpenIssues(code, o.base, err);
  if (!issues) return 2;
  const history::VerifyReport report = history::VerifyHistory(issues);
  if (!report.exists && report.Clean()) {
    out << "no history yet\n";
  } else {
    out << "history: " << report.entries << (report.entries == 1 ? " entry" : " entries") << '\n';
    for (const std::string& line : report.chain) out << "broken chain: " << line << '\n';
    for (const std::string& line : report.issues) out << "changed outside: " << line << '\n';
    if (report.Clean()) out << "the chain is whole and every issue matches its history\n";
  }
  if (o.seal) out << "seal: " << (report.head.empty() ? "none" : report.head) << '\n';
  return report.Clean() ? 0 : 1;
}

}  // namespace

void AddHistoryWords(WordRegistry& words) {
  auto& shown = words.Keep<HistoryOptions>();
  auto& checked = words.Keep<HistoryOptions>();
  auto* historyCmd = words.Add("history", "show the history of an issue, or of the whole file",
                               [&shown](std::ostream& out, std::ostream& err) { return HistoryCommand(shown, out, err); });
  historyCmd->add_option("BASE", shown.base, "folder and file name without extension")->required();
  historyCmd->add_option("NUMBER", shown.number, "an issue's reference number (default: every issue)");
  historyCmd->add_option("--format", shown.format, "text (default) or json");
  auto* verifyCmd = words.Add("verify", "check the history's chain and each issue against its history (exit 1 on a finding)",
                              [&checked](std::ostream& out, std::ostream& err) { return VerifyCommand(checked, out, err); });
  verifyCmd->add_option("BASE", checked.base, "folder and file name without extension")->required();
  verifyCmd->add_flag("--seal", checked.seal, "also print the chain's head hash");
}

}  // namespace app

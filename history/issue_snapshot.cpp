#include "history/issue_snapshot.h"

#include <cctype>

#include "store/rich_text.h"
#include "xbase/codebase/codebase.h"

namespace history {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsMemoType(char type) { return type == 'M'; }

std::string Value(const IssueFields& fields, const std::string& name) {
  auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}


// Whether a text may be rich text (RtfToPlainText changes nothing else).
bool MayBeRich(const std::string& text) {
  return text.size() >= 5 && text[0] == '{' && text[1] == '\\';
}

}  // namespace

IssueFields ReadIssueFields(DATA4* issues) {
  IssueFields fields;
  if (!issues || d4eof(issues) || d4recno(issues) <= 0) return fields;
  // One read lock for the whole record: field by field, each read would
  // take and drop its own.
  xbase::ReadBatch read(issues);
  const int count = d4num_fields(issues);
  for (int j = 1; j <= count; ++j) {
    FIELD4* field = d4field_j(issues, j);
    const char type = f4type(field);
    // Binary and system fields are no part of an issue's history.
    if (type == 'W' || type == 'G' || type == 'P' || type == 'Q' || type == '0') continue;
    std::string name = Lower(f4name(field));
    if (name == "_nullflags") continue;
    std::string value = IsMemoType(type) ? f4memo_str(field) : f4trmstr(field);
    // Leading blanks of numbers are no part of their value.
    const auto first = value.find_first_not_of(' ');
    if (first == std::string::npos) value.clear();
    else if (first > 0) value.erase(0, first);
    fields.emplace_hint(fields.end(), std::move(name), std::move(value));
  }
  return fields;
}

std::vector<FieldChange> FieldChanges(const IssueFields& before, const IssueFields& after) {
  std::vector<FieldChange> changes;
  static const std::string kNone;
  auto add = [&](const std::string& name, const std::string& was, const std::string& is) {
    if (was == is) return;
    FieldChange change{name, was, is, {}, {}};
    for (auto [text, rtf] : {std::pair{&change.before, &change.beforeRtf}, std::pair{&change.after, &change.afterRtf}}) {
      if (!MayBeRich(*text)) continue;
      std::string plain = *text;
      RtfToPlainText(plain);
      if (plain != *text) {
        *rtf = std::move(*text);
        *text = std::move(plain);
      }
    }
    changes.push_back(std::move(change));
  };
  // The fields of `after` in name order, then those only `before` has.
  auto was = before.begin();
  for (const auto& [name, value] : after) {
    while (was != before.end() && was->first < name) ++was;
    add(name, was != before.end() && was->first == name ? was->second : kNone, value);
  }
  for (const auto& [name, value] : before)
    if (!after.count(name)) add(name, value, kNone);
  return changes;
}

IssueSnapshot::IssueSnapshot(DATA4* issues) : fields_(ReadIssueFields(issues)) {}

const std::string& IssueSnapshot::Guid() const {
  static const std::string kNone;
  auto it = fields_.find("kxguid");
  return it == fields_.end() ? kNone : it->second;
}

Entry IssueSnapshot::ChangeTo(DATA4* issues, const std::string& action, const std::string& user) const {
  const IssueFields now = ReadIssueFields(issues);
  // Standing on another issue than the one taken: that one is new.
  const IssueFields none;
  const IssueFields& was = !now.empty() && Value(now, "kxguid") != Guid() ? none : fields_;
  Entry entry;
  entry.at = NowUtcText();
  entry.user = user;
  entry.kxguid = Value(now.empty() ? was : now, "kxguid");
  entry.number = Value(now.empty() ? was : now, "id");
  entry.action = was.empty() ? kActionNew : action;
  entry.changes = FieldChanges(was, now);
  return entry;
}

Entry IssueSnapshot::Deleted(const std::string& user) const {
  Entry entry;
  entry.at = NowUtcText();
  entry.user = user;
  entry.kxguid = Value(fields_, "kxguid");
  entry.number = Value(fields_, "id");
  entry.action = kActionDelete;
  return entry;
}

Entry BaselineEntry(const IssueFields& fields, const std::string& user) {
  Entry entry;
  entry.at = NowUtcText();
  entry.user = user;
  entry.kxguid = Value(fields, "kxguid");
  entry.number = Value(fields, "id");
  entry.action = kActionBaseline;
  entry.changes = FieldChanges({}, fields);
  return entry;
}

}  // namespace history

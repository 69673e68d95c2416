/*
 * Models the View Filter dialog as combo states indexed by FilterControl, plus a text value, a
 * date and the additional expression. The constructor fills each list from fixed texts, the
 * store's status and priority tables, the type catalogue, the documents and the user list, then
 * resets every choice. BuildSimpleFilter turns the selections into "&"-joined terms, and
 * ParseSimpleFilter reads such terms back into selections by field prefix. Load and StoredFilter
 * wrap both around the split into simple and additional parts. OnOK composes the filter, has the
 * CodeBase parser check it against the issue table, and keeps it only if it parses.
 */
#include "custom/view_filter_model.h"

#include <array>
#include <cctype>

#include "custom/filter_functions.h"
#include "custom/filter_text.h"
#include "custom/text_compare.h"
#include "host/host_services.h"
#include "platform/date_time.h"
#include "store/issue_codes.h"
#include "users/task_user_map.h"
#include "users/user_directory.h"
#include "xbase/codebase/codebase.h"

namespace custom {
namespace {

// Relies on TimeOperator being the last enumerator, so combos_ gets one entry per control.
constexpr int kControlCount = static_cast<int>(FilterControl::TimeOperator) + 1;

// Indexed by the TextField selection minus one, which skips "N/A".
constexpr std::array<std::string_view, 3> kTextFieldKeys{"subject", "desc", "resolution"};

// Status entries 1..10: the five statuses, then their negations; priority
// entries 1..3. Texts and codes come from the store's tables, in their order.
template <typename Row, std::size_t N, typename Project>
constexpr std::array<std::string_view, N> TextsOf(const std::array<Row, N>& rows, Project project) {
  // Builds the list texts at compile time in table order, so BuildSimpleFilter can index the
  // tables by selection number.
  std::array<std::string_view, N> texts{};
  for (std::size_t i = 0; i < N; ++i) texts[i] = project(rows[i]);
  return texts;
}
constexpr auto kStatusTexts = TextsOf(kIssueStatuses, [](const IssueStatusCode& s) { return s.text; });
constexpr auto kNegatedStatusTexts = TextsOf(kIssueStatuses, [](const IssueStatusCode& s) { return s.negatedText; });
constexpr auto kPriorityTexts = TextsOf(kIssuePriorities, [](const IssuePriorityCode& p) { return p.text; });

// Time entries 1..9 and their fields.
constexpr std::array<std::string_view, 9> kTimeTexts{
    "Created On", "Modified On", "Start On", "Due On", "Reminder", "Completed On", "Cleared On",
    "Resolution Modified On", "Description Modified On"};
// Parallel to kTimeTexts: a TimeField selection s maps to kTimeFields[s - 1].
constexpr std::array<std::string_view, 9> kTimeFields{"createdon", "modifiedon", "starton", "dueon", "reminder",
                                                      "completeon", "clearedon", "kxdater", "kxdated"};

// The values equal the positions in the TimeOperator list, so selections are compared with them
// and assigned from them directly.
enum Operator { kBefore = 0, kEqual = 1, kAfter = 2 };

// Twenty-one spaces, the key written for the None document. It is blank rather than empty because
// an empty key means Any and adds no term.
const std::string kNoneDocumentKey(21, ' ');
// The type value written for the None type; ParseSimpleFilter reads any blank type value back as
// None.
constexpr std::string_view kNoneTypeValue = "  ";

bool IsGroupId(std::string_view id) { return id.starts_with(KXTaskUserMap::kGroupPrefix); }
bool IsEveryoneOrNone(std::string_view id) {
  return id == KXTaskUserMap::kEveryoneId || id == KXTaskUserMap::kNoneId;
}

// Plain entries carry item data 0 and an empty key.
ComboState MakeCombo(std::initializer_list<std::string_view> texts) {
  ComboState combo;
  for (std::string_view t : texts) combo.items.push_back({std::string(t), 0, {}});
  return combo;
}

template <std::size_t N>
void Append(ComboState& combo, const std::array<std::string_view, N>& texts) {
  for (std::string_view t : texts) combo.items.push_back({std::string(t), 0, {}});
}

std::string StatusText(char code, bool negated) {
  // The code is upper-cased before it is matched against the table codes, so a lower-case status
  // letter in a filter still finds its entry.
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(code)));
  for (const IssueStatusCode& status : kIssueStatuses) {
    if (status.code[0] == upper) return negated ? status.negatedText : status.text;
  }
  return {};
}

std::string PriorityText(std::string_view code) {
  for (const IssuePriorityCode& priority : kIssuePriorities) {
    if (code == priority.code) return priority.text;
  }
  return {};
}

// A term "(a|b)" written as one condition: the text inside its parentheses.
std::string_view StripEnclosingParens(std::string_view term) {
  // Removes at most one outer pair, and only when the term both starts with "(" and ends with ")".
  if (term.size() >= 2 && term.front() == '(' && term.back() == ')') return term.substr(1, term.size() - 2);
  return term;
}

struct UserEnding {
  std::string_view ending;
  std::string_view field;
};
// The isassigned endings ParseSimpleFilter recognises; the completed-by and cleared-by forms carry
// a third argument ",0", matching what UserTerm writes.
constexpr std::array<UserEnding, 4> kUserEndings{{{",assignedto)", "assignedto"},
                                                  {",createdby)", "createdby"},
                                                  {",completeby,0)", "completeby"},
                                                  {",clearedby,0)", "clearedby"}}};

}  // namespace

bool ComboState::SelectText(std::string_view text) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Compares ignoring case, and the first match wins, so a duplicated text always selects the
    // earlier entry.
    if (EqualsNoCase(items[i].text, text)) {
      selection = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

ViewFilterModel::ViewFilterModel(std::vector<TypeListItem> types, std::vector<FilterUser> users,
                                 std::vector<FilterDocument> documents, double today)
    : types_(std::move(types)), users_(std::move(users)), combos_(kControlCount), date_(today), today_(today) {
  Combo(FilterControl::TextField) = MakeCombo({"N/A", "Subject", "Description", "Resolution"});

  ComboState& type = Combo(FilterControl::Type) = MakeCombo({"Any", "None"});
  // Type entries keep the catalogue's elementIndex as item data; positions 0 and 1 are Any and
  // None.
  for (const TypeListItem& t : types_) type.items.push_back({t.name, t.elementIndex, {}});

  Combo(FilterControl::Priority) = MakeCombo({"Any"});
  Append(Combo(FilterControl::Priority), kPriorityTexts);

  Combo(FilterControl::Status) = MakeCombo({"Any"});
  Append(Combo(FilterControl::Status), kStatusTexts);
  Append(Combo(FilterControl::Status), kNegatedStatusTexts);

  Combo(FilterControl::Cleared) = MakeCombo({"Any", "Cleared", "Not Cleared"});

  ComboState& document = Combo(FilterControl::Document);
  // Any has an empty key and adds no term; None and Current Document carry keys that are written
  // as docid values.
  document.items = {{"Any", 0, ""}, {"None", 0, kNoneDocumentKey}, {"Current Document", 0, "XDOC"}};
  for (const FilterDocument& d : documents) document.items.push_back({d.text, 0, d.key});

  for (FilterControl control :
       {FilterControl::CreatedBy, FilterControl::AssignedTo, FilterControl::CompletedBy, FilterControl::ClearedBy}) {
    ComboState& combo = Combo(control);
    combo.items = {{"Any", kAnyItemData, {}}, {"Current User", kCurrentUserItemData, {}}};
    // Only Assigned To lists groups, Everyone and None; the other three user lists skip them.
    const bool everyEntry = control == FilterControl::AssignedTo;
    for (std::size_t i = 0; i < users_.size(); ++i) {
      const FilterUser& u = users_[i];
      // The "Add new user..." entry is never a choice.
      if (u.id.empty() || u.id == KXTaskUserMap::kAddNewUserId) continue;
      if (!everyEntry && (IsGroupId(u.id) || IsEveryoneOrNone(u.id))) continue;
      // Item data is the user's position in users_, which UserTerm and SelectUser use to reach the
      // id. A user without a name shows its id.
      combo.items.push_back({u.name.empty() ? u.id : u.name, static_cast<long>(i), {}});
    }
  }

  Combo(FilterControl::TimeField) = MakeCombo({"Any"});
  Append(Combo(FilterControl::TimeField), kTimeTexts);
  Combo(FilterControl::TimeOperator) = MakeCombo({"Before", "Equal", "After"});
  // Reset also disables the operator list and sets the date, so a new model matches the state
  // after parsing an empty filter.
  Reset();
}

ComboState& ViewFilterModel::Combo(FilterControl control) { return combos_[static_cast<int>(control)]; }
const ComboState& ViewFilterModel::Combo(FilterControl control) const {
  return combos_[static_cast<int>(control)];
}

void ViewFilterModel::SelectTextField(int index) {
  Combo(FilterControl::TextField).selection = index;
  // Choosing N/A empties the value, so stale text does not come back when a text field is chosen
  // again.
  if (index == 0) textValue_.clear();
}

void ViewFilterModel::SelectTimeField(int index) {
  ComboState& field = Combo(FilterControl::TimeField);
  field.selection = index;
  Combo(FilterControl::TimeOperator).enabled = index != 0;
}

void ViewFilterModel::Reset() {
  for (ComboState& c : combos_) c.selection = 0;
  // Every list goes to its first entry except the operator list, which defaults to Equal;
  // SelectTimeField(0) then disables that list.
  Combo(FilterControl::TimeOperator).selection = kEqual;
  SelectTimeField(0);
  textValue_.clear();
  date_ = today_;
}

void ViewFilterModel::Load(std::string_view storedFilter) {
  StoredFilterParts parts = SplitStoredFilter(storedFilter);
  // additional_ is replaced rather than merged, and parsing the simple part first resets every
  // control.
  additional_ = std::move(parts.additional);
  ParseSimpleFilter(parts.simple);
}

std::string ViewFilterModel::StoredFilter() const { return ComposeStoredFilter(BuildSimpleFilter(), additional_); }

std::string ViewFilterModel::UserTerm(FilterControl control, std::string_view field, bool threeArgumentForm) const {
  const ComboItem& item = Combo(control).Selected();
  std::string id;
  // Current User writes the placeholder rather than a real id. An item whose data is neither that
  // nor a valid position leaves the id empty.
  if (item.data == kCurrentUserItemData) {
    id = kCurrentUserPlaceholder;
  } else if (item.data >= 0 && static_cast<std::size_t>(item.data) < users_.size()) {
    id = users_[item.data].id;
  }
  std::string out;
  // Groups, Everyone and None are compared directly on the field; Current User and real users use
  // isassigned. For example, user "u1" on Completed By gives isassigned, then the quoted id, then
  // ",completeby,0)".
  if (item.data != kCurrentUserItemData && (IsGroupId(id) || IsEveryoneOrNone(id))) {
    out = std::string(field) + "=" + QuoteFilterValue(id);
  } else {
    out = "isassigned(" + QuoteFilterValue(id) + "," + std::string(field) + (threeArgumentForm ? ",0)" : ")");
  }
  return out;
}

std::string ViewFilterModel::BuildSimpleFilter() const {
  std::vector<std::string> terms;
  if (int s = Combo(FilterControl::TextField).selection; s > 0) {
    // For example, Description with the value abc gives "desc=" followed by the quoted value.
    terms.push_back(std::string(kTextFieldKeys[s - 1]) + "=" + QuoteFilterValue(textValue_));
  }
  if (int s = Combo(FilterControl::Type).selection; s == 1) {
    terms.push_back("type='" + std::string(kNoneTypeValue) + "'");
  } else if (s > 1) {
    // The chosen entry's text is looked up again in the catalogue to get its id; with no match the
    // quoted id is empty.
    const std::string& chosen = Combo(FilterControl::Type).items[s].text;
    std::string id;
    for (const TypeListItem& t : types_) {
      if (EqualsNoCase(t.name, chosen)) {
        id = t.id;
        break;
      }
    }
    terms.push_back("type=" + QuoteFilterValue(id));
  }
  if (int s = Combo(FilterControl::Status).selection; s == 1) {
    // Parenthesised so that a following "&" term applies to both alternatives.
    terms.push_back(NotStartedTerm());
  } else if (s > 1) {
    // Selections 2..5 index table rows 1..4, and selections 6..10 are the negations of rows 0..4.
    // For example, s = 7 gives "status<>" with row 1's code. Selection 1 is handled by
    // NotStartedTerm above.
    const bool negated = s >= 6;
    const char code = kIssueStatuses[static_cast<std::size_t>(negated ? s - 6 : s - 1)].code[0];
    terms.push_back(std::string("status") + (negated ? "<>" : "=") + "'" + code + "'");
  }
  if (int s = Combo(FilterControl::Priority).selection; s > 0) {
    // Priority selection s maps to table row s - 1.
    terms.push_back(std::string("priority='") + kIssuePriorities[static_cast<std::size_t>(s - 1)].code + "'");
  }
  if (int s = Combo(FilterControl::Cleared).selection; s > 0) {
    // Cleared is selection 1 and Not Cleared is 2, written as the logical literals .T. and .F.
    terms.push_back(s == 1 ? "cleared=.T." : "cleared=.F.");
  }
  // Any has an empty key and is skipped; None writes its blank key.
  if (const ComboItem& d = Combo(FilterControl::Document).Selected(); !d.key.empty()) {
    terms.push_back("docid=" + QuoteFilterValue(d.key));
  }
  if (Combo(FilterControl::CreatedBy).selection > 0) terms.push_back(UserTerm(FilterControl::CreatedBy, "createdby", false));
  if (Combo(FilterControl::AssignedTo).selection > 0) terms.push_back(UserTerm(FilterControl::AssignedTo, "assignedto", false));
  if (Combo(FilterControl::CompletedBy).selection > 0) terms.push_back(UserTerm(FilterControl::CompletedBy, "completeby", true));
  if (Combo(FilterControl::ClearedBy).selection > 0) terms.push_back(UserTerm(FilterControl::ClearedBy, "clearedby", true));
  if (int s = Combo(FilterControl::TimeField).selection; s > 0) {
    const std::string field(kTimeFields[s - 1]);
    // The date is formatted once, whichever operator is chosen.
    const std::string date = platform::DateTimeToStringA(date_, 1);
    switch (Combo(FilterControl::TimeOperator).selection) {
      case kBefore:
        // The second condition leaves out issues without that date.
        terms.push_back(field + "<'" + date + "'&" + field + ">' '");
        break;
      case kAfter:
        terms.push_back(field + ">'" + date + "'");
        break;
      // Equal, and any other operator selection, writes an exact comparison.
      default:
        terms.push_back(field + "='" + date + "'");
        break;
    }
  }
  std::string out;
  for (const std::string& t : terms) {
    // Terms are joined by "&" in a fixed order: text, type, status, priority, cleared, document,
    // the four user lists, then time. With every list on its first entry the result is "".
    if (!out.empty()) out += '&';
    out += t;
  }
  return out;
}

void ViewFilterModel::SelectUser(FilterControl control, std::string_view id) {
  ComboState& combo = Combo(control);
  // Current User is always at position 1 of a user list.
  if (id == kCurrentUserPlaceholder) {
    combo.selection = 1;
    return;
  }
  // The search starts after Any and Current User. An id that is not found leaves the selection
  // Reset gave it, which is Any.
  for (std::size_t i = 2; i < combo.items.size(); ++i) {
    const long position = combo.items[i].data;
    if (EqualsNoCase(users_[position].id, id)) {
      combo.selection = static_cast<int>(i);
      return;
    }
  }
}

void ViewFilterModel::ParseSimpleFilter(std::string_view simple) {
  Reset();
  for (std::string_view rawTerm : SplitFilterTerms(simple)) {
    const std::string_view term = StripEnclosingParens(Trim(rawTerm));
    // 1. The value and the operator.
    Operator op = kEqual;
    std::string_view field = term;
    std::string_view value;
    bool haveValue = false;
    // The first of "=", ">", "<" found outside quotes splits the term, trying "=" first.
    // "status<>'x'" has no "=", so it splits at ">" and still yields the quoted code. `field`
    // keeps the whole term except in the isassigned case.
    if (std::size_t p = FindOutsideQuotes(term, "="); p != std::string_view::npos) {
      value = term.substr(p + 1);
      haveValue = true;
    } else if (p = FindOutsideQuotes(term, ">"); p != std::string_view::npos) {
      value = term.substr(p + 1);
      op = kAfter;
      haveValue = true;
    } else if (p = FindOutsideQuotes(term, "<"); p != std::string_view::npos) {
      value = term.substr(p + 1);
      op = kBefore;
      haveValue = true;
    }
    // 2. isassigned(value,field) and isassigned(value,field,0).
    if (!haveValue && StartsWithNoCase(term, "isassigned(")) {
      for (const UserEnding& e : kUserEndings) {
        // 11 is the length of "isassigned(", so the value is the text between that and the ending.
        // For example, "isassigned('u1',createdby)" leaves 'u1'.
        if (EndsWithNoCase(term, e.ending) && term.size() >= 11 + e.ending.size()) {
          value = term.substr(11, term.size() - 11 - e.ending.size());
          field = e.field;
          haveValue = true;
          break;
        }
      }
    }
    if (!haveValue) continue;
    // 3. One enclosing pair of quotes.
    const std::string unquoted = UnquoteFilterValue(value);

    // 4. The field, by its first letters.
    bool recognised = true;
    bool isTime = false;
    for (std::string_view t : kTimeFields) isTime = isTime || StartsWithNoCase(field, t);
    // The blank second half of a Before pair is skipped before the operator is set, so
    // "createdon<'d'&createdon>' '" keeps the date and Before from its first half.
    if (isTime && Trim(unquoted).empty()) continue;  // the blank guard of "Before"

    // These prefix tests match against the whole term, such as "subject='x'". "desc" also matches
    // any longer name that begins with it.
    if (const int textField = StartsWithNoCase(field, "subject") ? 1
                              : StartsWithNoCase(field, "desc")    ? 2
                              : StartsWithNoCase(field, "resolution") ? 3 : 0;
        textField != 0) {
      Combo(FilterControl::TextField).selection = textField;
      textValue_ = unquoted;
    } else if (StartsWithNoCase(field, "type")) {
      ComboState& type = Combo(FilterControl::Type);
      if (Trim(unquoted).empty()) {
        type.selection = 1;  // the None type
      } else {
        for (const TypeListItem& t : types_) {
          if (EqualsNoCase(t.id, unquoted)) {
            type.SelectText(t.name);
            break;
          }
        }
      }
    } else if (StartsWithNoCase(field, "status")) {
      const std::string_view code = Trim(unquoted);
      // Negation is taken from a "<>" anywhere in the term, and only the first character of the
      // code is used.
      if (!code.empty()) Combo(FilterControl::Status).SelectText(StatusText(code[0], term.find("<>") != std::string_view::npos));
    } else if (StartsWithNoCase(field, "priority")) {
      Combo(FilterControl::Priority).SelectText(PriorityText(unquoted));
    } else if (StartsWithNoCase(field, "cleared=")) {
      const bool cleared = EqualsNoCase(unquoted, "true") || EqualsNoCase(unquoted, "T") || EqualsNoCase(unquoted, ".T.");
      Combo(FilterControl::Cleared).selection = cleared ? 1 : 2;
    } else if (StartsWithNoCase(field, "docid")) {
      ComboState& document = Combo(FilterControl::Document);
      for (std::size_t i = 0; i < document.items.size(); ++i) {
        // Keys are compared exactly: the blank key selects None, and an unknown key leaves Any.
        if (document.items[i].key == unquoted) {
          document.selection = static_cast<int>(i);
          break;
        }
      }
    } else if (StartsWithNoCase(field, "createdby")) {
      SelectUser(FilterControl::CreatedBy, unquoted);
    } else if (StartsWithNoCase(field, "assignedto")) {
      const std::string_view id = Trim(unquoted);
      // A blank assignee is read as None.
      SelectUser(FilterControl::AssignedTo, id.empty() ? std::string_view(KXTaskUserMap::kNoneId) : id);
    } else if (StartsWithNoCase(field, "completeby")) {
      SelectUser(FilterControl::CompletedBy, unquoted);
    } else if (StartsWithNoCase(field, "clearedby")) {
      SelectUser(FilterControl::ClearedBy, unquoted);
    } else if (isTime) {
      for (std::size_t i = 0; i < kTimeFields.size(); ++i) {
        if (StartsWithNoCase(field, kTimeFields[i])) {
          SelectTimeField(static_cast<int>(i) + 1);
          // Each time term overwrites the previous field and date, so the last time term wins.
          date_ = platform::StringToDateTimeA(unquoted, kTimeFields[i] == "createdon" ? 1 : 0);
          break;
        }
      }
    } else {
      recognised = false;
    }
    // 5. The operator list follows the last recognised term.
    if (recognised) Combo(FilterControl::TimeOperator).selection = op;
  }
}

std::optional<std::string> ViewFilterModel::ValidateFilter(CODE4* codeBase, std::string_view filter) {
  // An empty filter, a missing environment and a missing "TS" table all pass unchecked.
  if (codeBase == nullptr || Trim(filter).empty()) return std::nullopt;
  DATA4* issues = d4data(codeBase, "TS");
  if (issues == nullptr) return std::nullopt;
  // Selects the default tag and registers the issue filter functions before parsing, so filters
  // that call those functions can parse.
  d4tag_select(issues, d4tag_default(issues));
  EnsureIssueFilterFunctions(codeBase->functions);

  // Clears earlier error text so that the reason read below belongs to this parse.
  error4clear_text(codeBase);
  const int errOff = codeBase->errOff;
  // errOff is set only for the parse and restored right after it, which keeps the caller's
  // setting.
  codeBase->errOff = 1;
  const std::string text(filter);
  EXPR4* parsed = expr4parse(issues, text.c_str());
  codeBase->errOff = errOff;
  // The reason is read before error4set resets the error state.
  const std::string reason = codeBase->errorText.empty() ? std::string(kUndefinedError) : codeBase->errorText;
  error4set(codeBase, 0);
  if (parsed == nullptr) {
    std::string message(kInvalidFilterFormat);
    // Puts the reason in place of the format's one "%s".
    message.replace(message.find("%s"), 2, reason);
    return message;
  }
  // The parsed expression is only a check and is freed at once.
  expr4free(parsed);
  return std::nullopt;
}

bool ViewFilterModel::OnOK(CODE4* codeBase) {
  std::string filter = StoredFilter();
  // A refused filter leaves result_ unchanged.
  if (const std::optional<std::string> refused = ValidateFilter(codeBase, filter)) {
    host::KXMessageBox(*refused, host::MB_OK | host::MB_ICONEXCLAMATION, std::string(kApplicationTitle));
    return false;
  }
  result_ = std::move(filter);
  return true;
}

std::vector<FilterUser> CurrentFilterUsers() {
  std::vector<FilterUser> users;
  // The map comes from the process's UserDirectory; without a map the list is empty.
  const KXTaskUserMap* map = UserDirectory::Process().Map();
  if (map == nullptr) return users;
  for (long i = 0; i < map->Count(); ++i) {
    std::string id;
    std::string name;
    map->GetAt(i, id, name);
    // Entries keep map order, so their positions match the item data the user lists store.
    users.push_back({id, name});
  }
  return users;
}

}  // namespace custom

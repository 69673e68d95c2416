#include "app/sample_data.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "app/client_session.h"
#include "app/client_views.h"
#include "app/settings_records.h"
#include "custom/issue_types.h"
#include "platform/date_time.h"
#include "platform/guid.h"
#include "platform/ini_file.h"
#include "store/issue_codes.h"
#include "store/issue_record.h"
#include "users/initials.h"
#include "users/task_user_map.h"
#include "users/user_text.h"
#include "xbase/base/file_io.h"
#include "xbase/codebase/codebase.h"

namespace app {
namespace {

const SampleUser kUsers[] = {
    {"mvries", "Mary-Ann de Vries"}, {"jdoe", "John Doe"},         {"akumar", "Anil Kumar"},
    {"lchen", "Li Chen"},            {"pmokoena", "Palesa Mokoena"},
};

struct SampleDocument {
  const char* schedule;
  const char* description;
};
const SampleDocument kDocuments[] = {
    {"A1", "Bank reconciliation"},  {"B2", "Accounts receivable"}, {"C3", "Inventory count"},
    {"D4", "Fixed assets"},         {"E5", "Accounts payable"},    {"F6", "Payroll"},
    {"G7", "Revenue testing"},      {"H8", "Going concern"},
};

const char* const kSubjects[] = {
    "Reconcile the closing balance",      "Obtain the missing confirmation",
    "Explain the variance to last year",  "Supporting invoices not on file",
    "Review the cut-off procedures",      "Update the lead schedule",
    "Agree the totals to the ledger",     "Management representation needed",
    "Check the depreciation rates",       "Follow up the unreconciled items",
    "Document the control walkthrough",   "Recalculate the accrual",
};
const char* const kDescriptions[] = {
    "The balance per the working paper does not agree to the trial balance.",
    "Please obtain the signed confirmation from the client before sign-off.",
    "The movement is larger than expected; ask the client for an explanation.",
    "Three items in the sample had no supporting documents.",
};
const char* const kResolutions[] = {
    "Agreed to the signed confirmation received from the client.",
    "Client provided the missing invoices; no further action.",
    "Difference corrected by journal entry.",
};

class Dice {
 public:
  explicit Dice(unsigned long long seed) : rng_(seed) {}
  // 0 .. n-1
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(rng_() % static_cast<unsigned long long>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  platform::Guid NewGuid() {
    platform::Guid g;
    for (auto& b : g.bytes) b = static_cast<std::uint8_t>(rng_() & 0xFF);
    g.bytes[6] = static_cast<std::uint8_t>((g.bytes[6] & 0x0F) | 0x40);
    g.bytes[8] = static_cast<std::uint8_t>((g.bytes[8] & 0x3F) | 0x80);
    return g;
  }

 private:
  std::mt19937_64 rng_;
};

std::string EngineError(DATA4* table, const std::string& what) {
  CODE4* c4 = d4code(table);
  std::string text = c4->errorText.empty() ? "unknown error" : c4->errorText;
  error4set(c4, 0);
  return what + ": " + text;
}

// The largest number among the existing reference numbers.
long long LargestIssueNumber(DATA4* ts) {
  long long largest = 0;
  auto saved = d4save_state(ts);
  d4tag_select(ts, nullptr);
  for (int rc = d4top(ts); rc == r4success && !d4eof(ts); rc = d4skip(ts, 1)) {
    std::string id = GetIssueFieldText(ts, "id");
    if (id.empty() || id.size() > 15 || !std::all_of(id.begin(), id.end(), ::isdigit)) continue;
    largest = std::max(largest, std::stoll(id));
  }
  d4restore_state(ts, saved);
  return largest;
}

std::string SecuredUsersXml() {
  pugi::xml_document users;
  pugi::xml_node root = users.append_child("users");
  for (const SampleUser& u : kUsers) {
    pugi::xml_node user = root.append_child("user");
    const std::string full = u.fullName;
    const std::size_t space = full.find(' ');
    user.append_child("user_id").text() = u.id;
    user.append_child("first_name").text() = full.substr(0, space).c_str();
    user.append_child("last_name").text() = space == std::string::npos ? "" : full.substr(space + 1).c_str();
    user.append_child("groups").append_child("group").append_child("act_num").text() = kSampleGroupNumber;
  }
  std::ostringstream text;
  users.save(text, "  ");
  return text.str();
}

std::string SecuredGroupsXml() {
  pugi::xml_document groups;
  pugi::xml_node group = groups.append_child("groups").append_child("group");
  group.append_child("act_num").text() = kSampleGroupNumber;
  group.append_child("description").text() = kSampleGroupName;
  std::ostringstream text;
  groups.save(text, "  ");
  return text.str();
}

std::string RichText(const std::string& plain, const std::string& emphasis) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + plain + " \\b " + emphasis + "\\b0\\par}";
}

struct TypeFlags {
  std::string id;
  bool roll = false;
  bool archive = false;
};

// The kxguid of each live document by its schedule text.
std::map<std::string, std::string> LiveDocumentsBySchedule(DATA4* sh) {
  std::map<std::string, std::string> documents;
  if (sh == nullptr) return documents;
  for (int rc = d4top(sh); rc == r4success && !d4eof(sh); rc = d4skip(sh, 1)) {
    if (d4deleted(sh)) continue;
    documents.emplace(user_text::Trim(GetIssueFieldText(sh, "schedule")), user_text::Trim(GetIssueFieldText(sh, "kxguid")));
  }
  return documents;
}

}  // namespace

const SampleUser* SampleUsers(int& count) {
  count = static_cast<int>(std::size(kUsers));
  return kUsers;
}

bool WriteSample(ClientSession& session, const SampleOptions& options, SampleResult& result, std::string& error) {
  result = {};
  if (options.issues < 0) {
    error = "the number of issues must not be negative";
    return false;
  }
  auto views = LoadClientViews(session, error);
  if (!views) return false;
  std::vector<TypeFlags> types;
  for (const custom::TypeListItem& t : custom::ListIssueTypes(views->shared)) {
    const custom::TypeSettings s = custom::ReadTypeSettings(views->shared, t.id);
    types.push_back({t.id, s.rollForward, s.archive});
  }
  const custom::TypeSettings none = custom::ReadTypeSettings(views->shared, "");
  Dice dice(options.seed);

  // Users: the plain store always (each once); the secured store when the file has none.
  const std::map<std::string, PlainUser> existingUsers = ReadPlainUsers(session.Accounts());
  auto hasUser = [&](std::string_view id) {
    return std::any_of(existingUsers.begin(), existingUsers.end(),
                       [&](const auto& entry) { return user_text::EqualsNoCase(user_text::Trim(entry.first), id); });
  };
  for (const SampleUser& u : kUsers) {
    if (hasUser(u.id)) continue;
    if (!AddPlainUser(session.Accounts(), {u.id, DeriveInitials(u.fullName), u.fullName}, error)) return false;
    ++result.users;
  }
  ClientFileFrame& frame = session.Frame();
  if (!xbase::FileExists(frame.UsersFilePath()) && !xbase::FileExists(frame.GroupsFilePath())) {
    const std::string settingsPath = HostSettingsPath(session.BasePath());
    const std::string settingsText = platform::ini::ReadFile(settingsPath).value_or(std::string());
    if (!platform::ini::WriteFileAtomically(frame.UsersFilePath(), SecuredUsersXml()) ||
        !platform::ini::WriteFileAtomically(frame.GroupsFilePath(), SecuredGroupsXml()) ||
        !platform::ini::WriteFileAtomically(settingsPath,
                                            platform::ini::WithValue(settingsText, "Users", "Store", "secured"))) {
      error = "cannot write the users files beside " + session.BasePath();
      return false;
    }
    result.securedStore = true;
  }

  // Documents, each once: a later sample gives its issues the documents
  // already there.
  DATA4* sh = session.Documents();
  const std::map<std::string, std::string> existingDocuments = LiveDocumentsBySchedule(sh);
  std::vector<std::string> documents;
  for (const SampleDocument& d : kDocuments) {
    const std::string guid = platform::GUIDtoBase64A(dice.NewGuid());  // drawn always: the seed's sequence stays
    if (auto found = existingDocuments.find(d.schedule); found != existingDocuments.end()) {
      documents.push_back(found->second);
      continue;
    }
    if (d4append_start(sh) < 0) {
      error = EngineError(sh, "cannot add a document");
      return false;
    }
    d4blank(sh);
    SetIssueFieldText(sh, "kxguid", guid);
    SetIssueFieldText(sh, "prg", "ac");
    SetIssueFieldText(sh, "type", "W");
    SetIssueFieldText(sh, "schedule", d.schedule);
    SetIssueFieldText(sh, "sch_desc", d.description);
    if (d4append(sh) < 0) {
      error = EngineError(sh, "cannot add a document");
      return false;
    }
    documents.push_back(guid);
    ++result.documents;
  }

  // Issues.
  DATA4* ts = session.Issues();
  const double reference = platform::OleFromYmdHms(2026, 12, 1, 9, 0, 0);
  const int userCount = static_cast<int>(std::size(kUsers));
  const std::string group = std::string(KXTaskUserMap::kGroupPrefix) + kSampleGroupNumber;
  long long number = LargestIssueNumber(ts);
  // The issues go out in a few large writes; an early return ends the batch.
  xbase::WriteBatch batch(ts);
  for (int i = 0; i < options.issues; ++i) {
    const std::string creator = kUsers[dice.Below(userCount)].id;
    const double created = reference - 1 - dice.Below(180) - dice.Below(86400) / 86400.0;
    const double modified = std::min(reference, created + dice.Below(10) + dice.Below(86400) / 86400.0);

    // Types: the catalogue in turn, now and then none or several.
    std::string type;
    std::string exinfo;
    bool roll = none.rollForward, archive = none.archive;
    const int typeRoll = dice.Below(10);
    if (!types.empty() && typeRoll != 0) {
      if (typeRoll == 1 && types.size() >= 2) {
        std::size_t a = static_cast<std::size_t>(dice.Below(static_cast<int>(types.size())));
        std::size_t b = (a + 1 + static_cast<std::size_t>(dice.Below(static_cast<int>(types.size()) - 1))) % types.size();
        if (a > b) std::swap(a, b);
        host::CXMLValueCollection chosen;
        for (std::size_t t : {a, b}) {
          const std::string path = chosen.GetUniqueArrayElement(custom::kTypesArray, -1);
          chosen.SetValue(path + std::string(custom::kTypeIdKey), types[t].id);
        }
        exinfo = chosen.GetXML();
        type = std::string(custom::kMultipleTypes);
        roll = types[a].roll && types[b].roll;
        archive = types[a].archive && types[b].archive;
      } else {
        const TypeFlags& t = types[static_cast<std::size_t>(i) % types.size()];
        type = t.id;
        roll = t.roll;
        archive = t.archive;
      }
    }

    // Status and its consequences.
    const int statusRoll = dice.Below(100);
    const char* status = statusRoll < 30 ? "N" : statusRoll < 55 ? "I" : statusRoll < 65 ? "W" : statusRoll < 70 ? "D" : "C";
    const bool completed = status[0] == 'C';
    const bool cleared = completed && dice.Chance(40);
    const int percent = completed ? 100 : status[0] == 'N' ? 0 : 10 * (1 + dice.Below(9));
    const int priorityRoll = dice.Below(10);
    const char* priority = priorityRoll < 2 ? "0" : priorityRoll < 8 ? "1" : "2";

    std::string assignee;
    const int assignRoll = dice.Below(100);
    if (assignRoll < 60) assignee = kUsers[dice.Below(userCount)].id;
    else if (assignRoll < 75) assignee = group;
    else if (assignRoll < 92) assignee = KXTaskUserMap::kEveryoneId;
    else assignee = KXTaskUserMap::kNoneId;

    const std::string docid = dice.Chance(75) ? documents[static_cast<std::size_t>(dice.Below(static_cast<int>(documents.size())))] : std::string();
    const std::string subject = kSubjects[dice.Below(static_cast<int>(std::size(kSubjects)))];
    std::string desc = kDescriptions[dice.Below(static_cast<int>(std::size(kDescriptions)))];
    if (dice.Chance(35)) desc = RichText(desc, "Urgent before sign-off.");

    if (d4append_start(ts) < 0) {
      error = EngineError(ts, "cannot add an issue");
      return false;
    }
    d4blank(ts);
    auto set = [&](const char* field, const std::string& value) { SetIssueFieldText(ts, field, value); };
    auto stamp = [&](const char* field, double gmt) { set(field, platform::DateTimeToStringA(gmt, 0)); };
    set("kxguid", platform::GUIDtoBase64A(dice.NewGuid()));
    set("docid", docid);
    set("type", type);
    set("id", std::to_string(++number));
    set("subject", subject);
    set("desc", desc);
    set("priority", priority);
    set("createdby", creator);
    set("assignedto", assignee);
    stamp("createdon", created);
    stamp("modifiedon", modified);
    stamp("kxdated", created);
    stamp("kxdater", modified);
    const double startDay = std::floor(created) + dice.Below(5);
    if (dice.Chance(60)) set("starton", platform::DateTimeToStringA(startDay, 1));
    if (dice.Chance(85)) {
      const double due = std::floor(created) + 7 + dice.Below(60);
      set("dueon", platform::DateTimeToStringA(due, 1));
      if (!completed && dice.Chance(25)) stamp("reminder", due - 2 + 9.0 / 24);
    }
    SetIssueFieldLogical(ts, "roll", roll);
    SetIssueFieldLogical(ts, "archive", archive);
    set("status", status);
    set("percent", std::to_string(percent));
    SetIssueFieldLogical(ts, "cleared", cleared);
    if (!exinfo.empty()) set("exinfo", exinfo);
    if (completed) {
      set("completeby", kUsers[dice.Below(userCount)].id);
      stamp("completeon", modified);
      set("resolution", kResolutions[dice.Below(static_cast<int>(std::size(kResolutions)))]);
    }
    if (cleared) {
      set("clearedby", kUsers[dice.Below(userCount)].id);
      stamp("clearedon", modified);
    }
    if (d4append(ts) < 0) {
      error = EngineError(ts, "cannot add an issue");
      return false;
    }
    ++result.issues;
  }
  if (batch.Finish() < 0 || d4flush(ts) < 0 || d4flush(sh) < 0 || d4flush(session.Accounts()) < 0) {
    error = EngineError(ts, "cannot write the client file");
    return false;
  }
  return true;
}

}  // namespace app

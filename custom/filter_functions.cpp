/*
 * Implements the two filter functions isassigned and ISSUETYPE as plain tests, and wraps each one
 * in a host function for the expression engine's registry. The isassigned wrapper owns the
 * group-membership callback it was given. The parameterless registration passes
 * IsUserInGroupOfUserList, which asks the process's user directory at each call. ISSUETYPE reads
 * the evaluated record's type field, and reads its exinfo only when the type is "--", so
 * single-type rows never parse XML.
 */
#include "custom/filter_functions.h"

#include <string>

#include "custom/issue_types.h"
#include "custom/text_compare.h"
#include "users/user_directory.h"
#include "users/task_user_map.h"

namespace custom {
namespace {

// A value that is not a character value, such as a number passed as the id, reads as empty text.
std::string_view TextOf(const xbase::Value& v) {
  return v.type == xbase::ValueType::Character ? std::string_view(v.text) : std::string_view();
}

}  // namespace

bool IsAssignedTo(std::string_view userId, std::string_view fieldValue, bool everyoneCounts,
                  const GroupMembership& membership) {
  const std::string_view user = Trim(userId);
  const std::string_view value = Trim(fieldValue);
  // An empty field matches nobody, not even an empty user id.
  if (value.empty()) return false;
  if (!user.empty() && EqualsNoCase(value, user)) return true;
  // The three-argument form isassigned(id, field, 0) leaves out Everyone. The Everyone id is
  // compared exactly, not ignoring case.
  if (everyoneCounts && value == KXTaskUserMap::kEveryoneId) return true;
  const std::string_view groupPrefix = KXTaskUserMap::kGroupPrefix;
  // Example: the value "~*~|12" with the user "ann" asks membership("ann", "12"). A group value
  // with no number after the prefix never matches.
  if (value.starts_with(groupPrefix) && !user.empty() && membership) {
    const std::string_view number = Trim(value.substr(groupPrefix.size()));
    return !number.empty() && membership(user, number);
  }
  return false;
}

bool IssueHasType(std::string_view id, std::string_view typeField, std::string_view exinfo) {
  const std::string_view wanted = Trim(id);
  const std::string_view type = Trim(typeField);
  if (EqualsNoCase(type, wanted)) return true;
  // A differing type can still match only through the "--" list, and an empty wanted id never
  // searches that list.
  if (type != kMultipleTypes || wanted.empty()) return false;
  for (const std::string& chosen : GetChosenIssueTypes(exinfo)) {
    if (EqualsNoCase(Trim(chosen), wanted)) return true;
  }
  return false;
}

void RegisterIssueFilterFunctions(xbase::FunctionRegistry& registry, GroupMembership membership) {
  xbase::HostFunction isassigned;
  isassigned.result = xbase::ValueType::Logical;
  isassigned.minArgs = 2;
  isassigned.maxArgs = 3;
  isassigned.call = [membership = std::move(membership)](std::span<const xbase::Value> args,
                                                          const xbase::ExprRecord&) {
    // This guard keeps args[1] in range even if the engine passes fewer arguments than minArgs.
    if (args.size() < 2) return xbase::Value::Bool(false);
    // The two-argument call is the form that counts Everyone. The value of a third argument is
    // never read.
    return xbase::Value::Bool(IsAssignedTo(TextOf(args[0]), TextOf(args[1]), args.size() == 2, membership));
  };
  registry.Register("isassigned", std::move(isassigned));

  xbase::HostFunction issueType;
  issueType.result = xbase::ValueType::Logical;
  issueType.minArgs = 1;
  issueType.maxArgs = 1;
  issueType.call = [](std::span<const xbase::Value> args, const xbase::ExprRecord& record) {
    if (args.empty()) return xbase::Value::Bool(false);
    // The type comes from the record being evaluated, not from an argument. A record without a
    // type field matches nothing.
    const std::optional<xbase::Value> type = record.FieldByName("type");
    if (!type) return xbase::Value::Bool(false);
    std::string exinfo;
    if (Trim(TextOf(*type)) == kMultipleTypes) {
      if (std::optional<xbase::Value> info = record.FieldByName("exinfo")) exinfo = TextOf(*info);
    }
    return xbase::Value::Bool(IssueHasType(TextOf(args[0]), TextOf(*type), exinfo));
  };
  registry.Register("ISSUETYPE", std::move(issueType));
}

bool IsUserInGroupOfUserList(std::string_view userId, std::string_view groupNumber) {
  const KXTaskUserMap* users = UserDirectory::Process().Map();
  if (users == nullptr) return false;
  const std::string id(userId);
  const long index = users->GetIndex(id.c_str());
  // A user found in the list (ignoring case) is asked about with the list's spelling. A user not
  // found is passed on as given.
  const std::string listed = index >= 0 ? (*users)[index] : id;
  return users->IsUserInGroup(listed.c_str(), std::string(groupNumber).c_str());
}

void RegisterIssueFilterFunctions(xbase::FunctionRegistry& registry) {
  RegisterIssueFilterFunctions(registry, IsUserInGroupOfUserList);
}

void EnsureIssueFilterFunctions(xbase::FunctionRegistry& registry) {
  // Several callers can ensure the functions without registering them twice. The presence of
  // isassigned is taken to mean that ISSUETYPE is there too.
  if (registry.Find("isassigned") == nullptr) RegisterIssueFilterFunctions(registry);
}

}  // namespace custom

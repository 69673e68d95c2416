#include "host/help_topics.h"

#include <charconv>

#include "platform/ascii_case.h"

namespace host {

const std::vector<HelpTopic>& HelpTopics() {
  static const std::vector<HelpTopic> topics{
      {30009, "Issues",
       "The Issues window lists the issues of the client file, one tab per view. Click the row "
       "\"Click here to add a new issue\" to add one, double-click an issue (or press Enter) to open it, "
       "and use the Issues menu to complete, clear or delete the selected issues. The Settings menu "
       "sets a view's filter, grouping, sort and columns."},
      {30031, "Edit Issue",
       "The issue editor shows one issue. Its creator changes the subject, description, type and dates; "
       "the person it is assigned to changes the status, % complete and resolution."},
      {30001, "Issue Types",
       "Issue types sort issues into kinds (review notes, client issues ...). Each type decides whether "
       "its issues roll forward, are retained on cleanup, and which sections the issue editor shows."},
      {30008, "Views",
       "A view is a saved filter with its columns, grouping and sort. Shared views belong to the client "
       "file, personal views to you; each shown view is a tab of the Issues window."},
  };
  return topics;
}

std::optional<HelpTopic> FindHelpTopic(std::string_view key) {
  if (key.empty()) return std::nullopt;
  int id = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
  const bool numeric = error == std::errc() && end == key.data() + key.size();
  for (const HelpTopic& topic : HelpTopics()) {
    if (numeric ? topic.id == id : platform::EqualsIgnoringAsciiCase(topic.title, key)) return topic;
  }
  return std::nullopt;
}

}  // namespace host

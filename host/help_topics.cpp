#include "host/help_topics.h"

#include <charconv>

#include "platform/ascii_case.h"

namespace host {

const std::vector<HelpTopic>& HelpTopics() {
  static const std::vector<HelpTopic> topics{
      {30009, "Issues",
       "The Issues window lists the client file's issues, one tab per view. Choose a document in the "
       "Documents list to see its issues under the tab Selected Document Issues.\n\n"
       "New issue: New Issue in the Issues menu or the toolbar, Ctrl+I, or a double-click on the row "
       "\"Click here to add a new issue\". Open an issue: double-click it or press Enter.\n\n"
       "The Edit menu, and the context menu of a row (right-click), act on the current issue and the "
       "selected ones: Edit Issue, Delete Issue (Delete or Ctrl+D), Drill Down (to the issue's "
       "document), Send As Email (to your mail program), Complete and Clear; then Cut, Copy, Paste "
       "and Export. Their Settings submenu sets the view's filter, grouping, sort and columns and "
       "shows or hides columns. Right-click a tab to edit, copy, hide or delete its view; the Issues "
       "menu customizes views and issue types and restores the default views."},
      {30031, "Edit Issue",
       "The issue editor shows one issue. Its creator changes the subject, description, type and dates; "
       "the person it is assigned to changes the status, % complete and resolution. OK saves the issue "
       "and closes the editor, Cancel closes it without saving; the arrows of its toolbar step through "
       "the issues it was opened from."},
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

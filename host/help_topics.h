#pragma once
// The host's help: a small table of topics of its own, each with an id and a
// title and the text shown for it. The module finds a topic by a key (the
// name of the window it is asked from, such as "Issues", or a help id as
// decimal text) and has the host show it (host_services.h: KXUIFindHelp,
// QuorvaneHelp).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct HelpTopic {
  int id = 0;
  std::string title;
  std::string text;
};

// Every topic the host has, in the order of its help contents.
const std::vector<HelpTopic>& HelpTopics();

// The topic whose title is `key` (without regard to case), or whose id is
// `key` as decimal text; nothing for an empty or unknown key.
std::optional<HelpTopic> FindHelpTopic(std::string_view key);

}  // namespace host

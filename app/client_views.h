#pragma once
// The views and issue types of an open client file as a task manager's first
// load would see them: the host's two blocks with the defaults written where
// they are missing (WriteDefaults), then read shared first and personal
// second (ReadViews). Reading never stores anything: the blocks are worked on
// in memory, and only `init` hands defaults back to the host.

#include <optional>
#include <string>
#include <vector>

#include "custom/views.h"
#include "host/settings_collection.h"

namespace app {

class ClientSession;

struct ClientViews {
  host::CXMLValueCollection shared;    // issue types and shared views
  host::CXMLValueCollection personal;  // the current user's views
  std::vector<custom::ViewInfo> views; // shared first, then personal
};

// nullopt, with a one-line `error`, when a stored block is not readable XML.
std::optional<ClientViews> LoadClientViews(ClientSession& session, std::string& error);

// The view with this id (exact), or null.
const custom::ViewInfo* FindView(const ClientViews& views, const std::string& id);

}  // namespace app

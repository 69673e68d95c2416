/*
 * Builds the views of an open client file in memory. The session must hold at least one task
 * manager, whose country is used. Both stored blocks must parse, otherwise nothing is built. An
 * absent block is replaced by an empty document, defaults are filled in, and the view list is then
 * read from the two collections.
 */
#include "app/client_views.h"

#include "app/client_session.h"
#include "custom/client_defaults.h"
#include "window/task_manager.h"

namespace app {

std::optional<ClientViews> LoadClientViews(ClientSession& session, std::string& error) {
  ClientFileFrame& frame = session.Frame();
  // The shared block is checked first, so its error is the one reported when both are damaged.
  for (bool shared : {true, false}) {
    error = frame.BlockError(shared);
    if (!error.empty()) return std::nullopt;
  }
  platform::XmlDocument shared = frame.GetSharedViewsBlock();
  platform::XmlDocument personal = frame.GetPersonalViewsBlock();
  if (!shared) shared = platform::XmlDocument::New();
  if (!personal) personal = platform::XmlDocument::New();
  custom::WriteDefaults(shared, personal, session.TaskManager().GetCountry());

  ClientViews out;
  out.shared.SetDocument(shared);
  out.personal.SetDocument(personal);
  out.views = custom::ReadViews(out.shared, out.personal).views;
  return out;
}

const custom::ViewInfo* FindView(const ClientViews& views, const std::string& id) {
  for (const custom::ViewInfo& v : views.views)
    if (v.text.id == id) return &v;
  return nullptr;
}

}  // namespace app

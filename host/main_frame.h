#pragma once
// The host's main frame as the module reaches it. The module asks the main
// window with KXGetMainWnd() and checks that it is a CProcessDockFrame
// (GetHostFrame() does both); when it is not, each caller falls back as its
// own rules say (empty text, no document, false, nothing done).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/guid.h"
#include "platform/xml_document.h"

namespace host {

// Any window of the host. The main window may or may not be the host frame.
class CWnd {
 public:
  virtual ~CWnd() = default;
};

class CProcessDockFrame : public CWnd {
 public:
  // The signed-in user's id, as the host spells it.
  virtual std::string GetCurrentUserId() = 0;
  // The current user's reference-number prefix, possibly empty.
  virtual std::string GetIssueNumberPrefix() = 0;

  // The shared views block (issue types and shared views) and the current
  // user's personal views block; a null document when the host has none.
  virtual platform::XmlDocument GetSharedViewsBlock() = 0;
  // Stores a block; false when the host refuses it.
  virtual bool SetSharedViewsBlock(const platform::XmlDocument& document, int flags) = 0;
  virtual platform::XmlDocument GetPersonalViewsBlock() = 0;
  virtual bool SetPersonalViewsBlock(const platform::XmlDocument& document, int flags) = 0;

  // Users.
  virtual bool IsUserListSecured() = 0;
  // The secured store's users and groups documents (either may come back null).
  virtual void GetSecuredUserList(platform::XmlDocument& users, platform::XmlDocument& groups,
                                  int plainStoreFlag) = 0;
  // Plain store: user id to name.
  virtual void GetUserList(std::map<std::string, std::string>& users) = 0;
  // Upper-case user id to alternate long name.
  virtual void GetAlternateUsers(std::map<std::string, std::string>& alternates) = 0;
  // The user's name, or empty when the host has none.
  virtual std::string GetUserDisplayName(const std::string& id) = 0;

  // Host library queries about the user store, answered through the frame.
  virtual bool UsingCloudSecurity() = 0;
  virtual bool IsFirmStoreStateInstalled() = 0;
  virtual bool IsPublishedForOnlineReview() = 0;

  // Rights and options.
  virtual bool IsNewIssueBlocked() = 0;
  virtual bool IsCustomizeBlocked() = 0;
  virtual bool HasRight(int right) = 0;
  virtual std::string GetOptionText(int option) = 0;
  virtual bool IsUserFlagged(const std::string& id) = 0;

  // Documents.
  virtual void NotifyIssueDocument(const std::string& documentGuid, const std::string& issueId,
                                   const std::string& subject) = 0;
  virtual void NotifyIssueCompleted(const std::string& documentGuid, const std::string& issueId,
                                    const std::string& subject) = 0;
  // The documents selected in the host, first one first.
  virtual std::vector<platform::Guid> GetSelectedDocuments() = 0;
  // The client file's year end as an OLE day count, when it has one.
  virtual std::optional<double> GetYearEnd() = 0;
  // Opens the place that a "kx:" link names.
  virtual void OpenLink(const std::string& link) = 0;
};

// The host's main window; null when there is none.
CWnd* KXGetMainWnd();
// Installs the main window (the host at start-up, tests around a case). Not owned.
void SetMainWnd(CWnd* window);
// The main window when it is the host frame, else null.
CProcessDockFrame* GetHostFrame();

}  // namespace host

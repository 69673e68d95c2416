#pragma once
// The stand-in host's main frame over one open client file. It answers the
// module's questions from the client file's tables, its host settings file
// and, for the secured user store, the users and groups files beside it:
//   views blocks   ac records "C"/"KX" (shared) and "U"/USER ID (personal),
//                  XML in long_desc
//   users          ac records "B" (plain store), or <base>users.xml and
//                  <base>groups.xml (secured store)
//   the rest       <base>host.ini (app/host_settings.h)
// Document notifications are recorded, and printed when a stream is given.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/host_settings.h"
#include "host/main_frame.h"

struct DATA4;

namespace app {

class ClientFileFrame : public host::CProcessDockFrame {
 public:
  // `accounts` is the open ac table (alias "AC"); not owned.
  ClientFileFrame(DATA4* accounts, std::string basePath, HostSettings settings, std::string currentUser);

  std::string GetCurrentUserId() override { return currentUser_; }
  std::string GetIssueNumberPrefix() override { return settings_.PrefixFor(currentUser_); }

  // A block reads as a null document when its record is missing or its text
  // is empty or not XML (BlockError then says why). A block whose stored text
  // is not XML is never replaced: the setter refuses it, so a damaged record
  // is kept for repair instead of being overwritten with defaults.
  platform::XmlDocument GetSharedViewsBlock() override;
  bool SetSharedViewsBlock(const platform::XmlDocument& document, int flags) override;
  platform::XmlDocument GetPersonalViewsBlock() override;
  bool SetPersonalViewsBlock(const platform::XmlDocument& document, int flags) override;
  // Why a block could not be read, or empty when it reads (or is absent).
  std::string BlockError(bool shared);

  bool IsUserListSecured() override { return settings_.userStore == UserStore::Secured; }
  void GetSecuredUserList(platform::XmlDocument& users, platform::XmlDocument& groups, int plainStoreFlag) override;
  void GetUserList(std::map<std::string, std::string>& users) override;
  void GetAlternateUsers(std::map<std::string, std::string>& alternates) override;
  std::string GetUserDisplayName(const std::string& id) override;

  bool UsingCloudSecurity() override { return settings_.cloudSecurity; }
  bool IsFirmStoreStateInstalled() override { return settings_.firmStore; }
  bool IsPublishedForOnlineReview() override { return settings_.publishedForOnlineReview; }

  bool IsNewIssueBlocked() override { return settings_.newIssueBlocked; }
  bool IsCustomizeBlocked() override { return settings_.customizeBlocked; }
  bool HasRight(int right) override { return settings_.HasRight(right, currentUser_); }
  std::string GetOptionText(int option) override;
  bool IsUserFlagged(const std::string& id) override { return settings_.IsFlagged(id); }

  void NotifyIssueDocument(const std::string& documentGuid, const std::string& issueId,
                           const std::string& subject) override;
  void NotifyIssueCompleted(const std::string& documentGuid, const std::string& issueId,
                            const std::string& subject) override;
  std::vector<platform::Guid> GetSelectedDocuments() override { return selected_; }
  std::optional<double> GetYearEnd() override { return settings_.yearEnd; }
  void OpenLink(const std::string& link) override;

  // --- The stand-in host's own controls ------------------------------------
  void SetSelectedDocuments(std::vector<platform::Guid> documents) { selected_ = std::move(documents); }
  // Another user signs in (the Issues windows are told separately).
  void SetCurrentUser(std::string id) { currentUser_ = std::move(id); }
  // What following a link does besides recording it (the desktop selects the
  // linked document); null: only recorded.
  void SetLinkHandler(std::function<void(const std::string&)> handler) { linkHandler_ = std::move(handler); }
  // Notifications and opened links, one line each, in order.
  const std::vector<std::string>& Notices() const { return notices_; }
  // Also prints each notice on `out` (null: record only).
  void SetNoticeStream(std::ostream* out) { noticeStream_ = out; }

  const HostSettings& Settings() const { return settings_; }
  const std::string& BasePath() const { return basePath_; }
  // <base>users.xml and <base>groups.xml
  std::string UsersFilePath() const { return basePath_ + "users.xml"; }
  std::string GroupsFilePath() const { return basePath_ + "groups.xml"; }

  // Reads the secured store's files: a missing file gives a null document;
  // a file that is not XML gives false with `error`.
  bool ReadSecuredFiles(platform::XmlDocument& users, platform::XmlDocument& groups, std::string& error) const;

 private:
  platform::XmlDocument GetBlock(bool shared, std::string* error);
  bool SetBlock(bool shared, const platform::XmlDocument& document);
  void Notice(std::string line);

  DATA4* accounts_;
  std::string basePath_;
  HostSettings settings_;
  std::string currentUser_;
  std::vector<platform::Guid> selected_;
  std::vector<std::string> notices_;
  std::ostream* noticeStream_ = nullptr;
  std::function<void(const std::string&)> linkHandler_;
};

}  // namespace app

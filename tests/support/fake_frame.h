/*
 * A test double for the host main frame: each overridden query returns a public field the test has
 * filled in beforehand, and each setter or notification either stores its argument, bumps a
 * counter or appends to a vector that the test inspects afterwards. ScopedMainWindow swaps the
 * host's main window for the one it is given in its constructor and puts the earlier one back in
 * its destructor. Only code that runs inside that scope sees the fake, and nothing outside it
 * does.
 */
#pragma once
// A host frame for tests: every answer is a public member that a test sets;
// every notification is recorded. Install it with ScopedMainWindow.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/main_frame.h"

namespace testing_support {

// The fields are grouped by the override that reads them; a test sets only the ones the code under
// test asks for, and the rest keep their defaults.
class FakeFrame : public host::CProcessDockFrame {
 public:
  // Non-empty by default, so a test that never sets it still gets a user id from GetCurrentUserId.
  std::string currentUser = "jdoe";
  std::string prefix;
  platform::XmlDocument shared = platform::XmlDocument::New();
  platform::XmlDocument personal = platform::XmlDocument::New();
  // When set, both block setters return false and leave the stored document and its counter
  // untouched, so failure paths can be driven.
  bool refuseBlocks = false;
  // These counters count only writes that were accepted; a refused write does not raise them.
  int sharedSets = 0;
  int personalSets = 0;

  bool secured = false;
  platform::XmlDocument securedUsers;
  platform::XmlDocument securedGroups;
  // Stays -1 until GetSecuredUserList runs, so a test can tell "never called" apart from any flag
  // that was passed.
  int lastPlainStoreFlag = -1;
  std::map<std::string, std::string> users;       // plain store
  std::map<std::string, std::string> alternates;  // upper-case id to long name
  std::map<std::string, std::string> displayNames;

  bool cloudSecurity = false;
  bool firmStore = false;
  bool publishedOnline = false;

  bool newIssueBlocked = false;
  bool customizeBlocked = false;
  std::set<int> rights;
  std::map<int, std::string> options;
  std::set<std::string> flaggedUsers;  // compared as given

  // kind is "document" or "completed", naming which of the two notify overrides produced the
  // entry.
  struct Notice { std::string kind, document, issue, subject; };
  std::vector<Notice> notices;
  std::vector<platform::Guid> selectedDocuments;
  std::optional<double> yearEnd;
  std::vector<std::string> openedLinks;

  std::string GetCurrentUserId() override { return currentUser; }
  std::string GetIssueNumberPrefix() override { return prefix; }
  platform::XmlDocument GetSharedViewsBlock() override { return shared; }
  // The int argument is ignored; only the document is kept.
  bool SetSharedViewsBlock(const platform::XmlDocument& d, int) override {
    if (refuseBlocks) return false;
    shared = d; ++sharedSets; return true;
  }
  platform::XmlDocument GetPersonalViewsBlock() override { return personal; }
  bool SetPersonalViewsBlock(const platform::XmlDocument& d, int) override {
    if (refuseBlocks) return false;
    personal = d; ++personalSets; return true;
  }
  bool IsUserListSecured() override { return secured; }
  // Records the flag and copies both stored documents out, whether or not secured is set.
  void GetSecuredUserList(platform::XmlDocument& u, platform::XmlDocument& g, int flag) override {
    lastPlainStoreFlag = flag; u = securedUsers; g = securedGroups;
  }
  void GetUserList(std::map<std::string, std::string>& out) override { out = users; }
  void GetAlternateUsers(std::map<std::string, std::string>& out) override { out = alternates; }
  // An unknown id yields an empty string, not the id itself.
  std::string GetUserDisplayName(const std::string& id) override {
    auto it = displayNames.find(id);
    return it == displayNames.end() ? std::string() : it->second;
  }
  bool UsingCloudSecurity() override { return cloudSecurity; }
  bool IsFirmStoreStateInstalled() override { return firmStore; }
  bool IsPublishedForOnlineReview() override { return publishedOnline; }
  bool IsNewIssueBlocked() override { return newIssueBlocked; }
  bool IsCustomizeBlocked() override { return customizeBlocked; }
  // Any right not put in the set is denied.
  bool HasRight(int right) override { return rights.count(right) != 0; }
  std::string GetOptionText(int option) override {
    auto it = options.find(option);
    return it == options.end() ? std::string() : it->second;
  }
  bool IsUserFlagged(const std::string& id) override { return flaggedUsers.count(id) != 0; }
  void NotifyIssueDocument(const std::string& d, const std::string& i, const std::string& s) override {
    notices.push_back({"document", d, i, s});
  }
  void NotifyIssueCompleted(const std::string& d, const std::string& i, const std::string& s) override {
    notices.push_back({"completed", d, i, s});
  }
  std::vector<platform::Guid> GetSelectedDocuments() override { return selectedDocuments; }
  std::optional<double> GetYearEnd() override { return yearEnd; }
  void OpenLink(const std::string& link) override { openedLinks.push_back(link); }
};

// Installs a main window for the life of the object and restores the old one.
class ScopedMainWindow {
 public:
  // previous_ is read in the initializer list, before SetMainWnd replaces it, so the destructor
  // can restore it.
  explicit ScopedMainWindow(host::CWnd* window) : previous_(host::KXGetMainWnd()) { host::SetMainWnd(window); }
  ~ScopedMainWindow() { host::SetMainWnd(previous_); }
  // Copying is deleted so the old window is restored exactly once.
  ScopedMainWindow(const ScopedMainWindow&) = delete;
  ScopedMainWindow& operator=(const ScopedMainWindow&) = delete;

 private:
  host::CWnd* previous_;
};

}  // namespace testing_support

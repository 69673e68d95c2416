/*
 * Builds the Issues window's manager and handles its users. The constructor keeps the host's
 * database session and the texts it is given. The user lists and long names come from
 * UserDirectory::Process(). OnNewUser runs the add-user model through addUserRunner_ and stores
 * the account in the session. It then rebuilds the user map and announces the change to the other
 * Issues windows. The destructor tears down the pages before dropping the session, then has
 * Users() forget its map.
 */
#include "window/task_manager.h"

#include "host/host_services.h"
#include "users/add_user_model.h"
#include "users/user_accounts.h"

CKXTaskManager::CKXTaskManager(CODE4* session, std::string currentUser, std::string clientName,
                               std::string pageText, std::string country)
    : session_(session),
      currentUser_(std::move(currentUser)),
      clientName_(std::move(clientName)),
      pageText_(std::move(pageText)),
      country_(std::move(country)) {}

CKXTaskManager::~CKXTaskManager() {
  DestroyPages();
  // The session is the host's; the user map is rebuilt by whichever manager
  // needs it next.
  session_ = nullptr;
  Users().ForgetMap();
}

KXTaskUserMap* CKXTaskManager::PopulateUserLists() { return UserDirectory::Process().Populate(); }

KXTaskUserMap* CKXTaskManager::UserMap() { return UserDirectory::Process().Map(); }

std::string CKXTaskManager::GetAlternateLongName(const std::string& id) {
  return UserDirectory::Process().AlternateLongName(id);
}

int CKXTaskManager::OnNewUser(std::string& id, std::string& name) {
  if (!addUserRunner_) return 0;
  AddUserModel model(Users().Map());
  model.OnInitDialog();
  if (!addUserRunner_->Run(model)) return 0;

  const std::string newId = model.UserId();
  const std::string fullName = model.FullName();
  if (!AddUserAccount(session_, newId.c_str(), model.Initials().c_str(), fullName.c_str())) {
    const std::string_view format = add_user_dialog::kFailedToAddMessage;
    const size_t at = format.find("%s");
    const std::string message = std::string(format.substr(0, at)) + newId + std::string(format.substr(at + 2));
    host::KXMessageBox(message, host::MB_OK | host::MB_ICONINFORMATION);
    return 0;
  }
  id = newId;
  name = fullName;
  // The pages' assignee lists read the rebuilt map when they next fill; the
  // other Issues windows reload theirs.
  PopulateUserLists();
  AnnounceUsersOrTypesChanged();
  return 1;
}

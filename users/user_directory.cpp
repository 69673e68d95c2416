#include "window/task_manager.h"

#include "host/host_services.h"
#include "host/main_frame.h"
#include "store/codebase_rowset.h"
#include "users/add_user_model.h"
#include "users/user_text.h"

namespace {
// The client file's accounts table, which holds its users among other accounts.
constexpr const char* kAccountsAlias = "AC";
constexpr const char* kAccountsTag = "T1";
}  // namespace

std::unique_ptr<KXTaskUserMap> CKXTaskManager::m_pMapUsers;
int CKXTaskManager::m_bProtected = 0;
std::map<std::string, std::string> CKXTaskManager::m_MapAlternateUsers;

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
  m_pMapUsers.reset();
}

KXTaskUserMap* CKXTaskManager::PopulateUserLists() {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  if (!frame) return nullptr;

  m_bProtected = frame->IsUserListSecured() ? 1 : 0;
  m_pMapUsers = std::make_unique<KXTaskUserMap>();
  if (m_bProtected) {
    platform::XmlDocument users;
    platform::XmlDocument groups;
    const int plainStoreFlag = (!frame->UsingCloudSecurity() && !frame->IsFirmStoreStateInstalled()) ? 1 : 0;
    frame->GetSecuredUserList(users, groups, plainStoreFlag);
    m_pMapUsers->Add(users, groups);
  } else {
    std::map<std::string, std::string> users;
    frame->GetUserList(users);
    m_pMapUsers->Add(users, m_bProtected);
  }

  std::map<std::string, std::string> alternates;
  frame->GetAlternateUsers(alternates);
  m_MapAlternateUsers = std::move(alternates);
  return m_pMapUsers.get();
}

std::string CKXTaskManager::GetAlternateLongName(const std::string& id) {
  auto it = m_MapAlternateUsers.find(user_text::ToUpper(user_text::Trim(id)));
  return it == m_MapAlternateUsers.end() ? std::string() : it->second;
}

int CKXTaskManager::OnNewUser(std::string& id, std::string& name) {
  if (!addUserRunner_) return 0;
  AddUserModel model(m_pMapUsers.get());
  model.OnInitDialog();
  if (!addUserRunner_->Run(model)) return 0;

  const std::string newId = model.UserId();
  const std::string fullName = model.FullName();
  if (!AddUser(newId.c_str(), model.Initials().c_str(), fullName.c_str())) {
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

int CKXTaskManager::AddUser(const char* id, const char* initials, const char* fullName) {
  if (!session_ || !id || !*id) return 0;
  host::CProcessDockFrame* frame = host::GetHostFrame();
  // Users managed by the cloud service are kept as their own account type.
  const char* accountType = (frame && frame->UsingCloudSecurity()) ? ">" : "B";
  try {
    CodeBaseRowset::Rowset accounts(session_, kAccountsAlias, kAccountsTag);
    if (!accounts.IsOpen()) return 0;
    accounts.SetFilter(std::string("act_type='") + accountType + "'");
    // The tag is keyed on UPPER(act_num). The key is padded to the field's
    // width so that a shorter id is not taken for a longer one it begins.
    std::string key = user_text::ToUpper(id);
    const int width = accounts.GetFieldLength("act_num");
    if (width > 0 && key.size() < static_cast<size_t>(width)) key.resize(static_cast<size_t>(width), ' ');
    if (accounts.Seek(key, kAccountsTag, false) >= 0) return 0;

    accounts.AddNew();
    accounts.SetValue("act_type", accountType);
    accounts.SetValue("act_num", id);
    accounts.SetValue("short_name", initials ? initials : "");
    accounts.SetValue("entity", fullName ? fullName : "");
    accounts.SetValue("long_desc", "");
    accounts.Update();
    return 1;
  } catch (const CDBException& e) {
    host::KXMessageBox(e.m_strError, host::MB_OK | host::MB_ICONEXCLAMATION);
  } catch (const std::exception& e) {
    host::KXMessageBox(e.what(), host::MB_OK | host::MB_ICONEXCLAMATION);
  }
  return 0;
}

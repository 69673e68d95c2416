#include "users/user_accounts.h"

#include <exception>
#include <string>

#include "host/host_services.h"
#include "host/main_frame.h"
#include "store/codebase_rowset.h"
#include "users/user_text.h"

namespace {
// The client file's accounts table, which holds its users among other accounts.
constexpr const char* kAccountsAlias = "AC";
constexpr const char* kAccountsTag = "T1";
}  // namespace

int AddUserAccount(CODE4* session, const char* id, const char* initials, const char* fullName) {
  if (!session || !id || !*id) return 0;
  host::CProcessDockFrame* frame = host::GetHostFrame();
  // Users managed by the cloud service are kept as their own account type.
  const char* accountType = (frame && frame->UsingCloudSecurity()) ? ">" : "B";
  try {
    CodeBaseRowset::Rowset accounts(session, kAccountsAlias, kAccountsTag);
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

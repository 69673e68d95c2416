/*
 * Drives CKXTaskManager::OnNewUser through a scripted add-user dialog and checks what it returns,
 * the id and name it hands back, the message boxes it raises and the rows it leaves in an accounts
 * table. Each test first sets up a fake host frame, a main-window scope and recording services,
 * then builds the manager. ScriptedRunner stands in for the dialog: it replays edits on the
 * AddUserModel and returns the model's OK result. AccountsTable builds a throwaway CodeBase table
 * aliased AC holding one user row and one non-user row, so exact rows can be compared after each
 * call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/fake_frame.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "users/add_user_model.h"
#include "users/task_user_map.h"
#include "window/task_manager.h"
#include "xbase/codebase/codebase.h"

namespace {

using namespace add_user_dialog;
using testing_support::FakeFrame;
using testing_support::ScopedMainWindow;
using testing_support::ScopedRecordingServices;

// Plays the dialog from a script.
class ScriptedRunner : public AddUserDialogRunner {
 public:
  // The script receives the dialog's model and returns whether the dialog was accepted; returning
  // false plays a cancel.
  explicit ScriptedRunner(std::function<bool(AddUserModel&)> script) : script_(std::move(script)) {}
  bool Run(AddUserModel& model) override { return script_(model); }

 private:
  std::function<bool(AddUserModel&)> script_;
};

TEST(OnNewUserTest, CancelOrNoRunnerAddsNothing) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  ScopedRecordingServices services;
  CKXTaskManager manager(nullptr, "jdoe", "Client", "", "CA");
  std::string id = "unchanged", name = "unchanged";
  // With no runner set, OnNewUser returns 0 without showing a dialog.
  EXPECT_EQ(manager.OnNewUser(id, name), 0);

  // The script types an id but returns false, so the checks below confirm that a cancel copies
  // nothing back into id and shows no message box.
  ScriptedRunner cancel([](AddUserModel& model) {
    model.SetText(kUserId, "mnew");
    return false;
  });
  manager.SetAddUserDialogRunner(&cancel);
  EXPECT_EQ(manager.OnNewUser(id, name), 0);
  EXPECT_EQ(id, "unchanged");
  EXPECT_TRUE(services.MessageBoxes().empty());
}

TEST(OnNewUserTest, FailureToWriteIsReportedWithTheId) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  ScopedRecordingServices services;
  // No session: the accounts table cannot be opened.
  CKXTaskManager manager(nullptr, "jdoe", "Client", "", "CA");
  ScriptedRunner ok([](AddUserModel& model) {
    // The trailing space is typed on purpose: the failure message below names "mnew" without it,
    // so the id is trimmed before it is written.
    model.SetText(kUserId, "mnew ");
    model.OnChangeUserId();
    return model.OnOK();
  });
  manager.SetAddUserDialogRunner(&ok);
  std::string id, name;
  EXPECT_EQ(manager.OnNewUser(id, name), 0);
  ASSERT_EQ(services.MessageBoxes().size(), 1u);
  EXPECT_EQ(services.MessageBoxes()[0].text, "Failed to add mnew.");
  // Only the icon bits of the flags are compared; the rest of the flags are not pinned.
  EXPECT_EQ(services.MessageBoxes()[0].flags & host::MB_ICONMASK, host::MB_ICONINFORMATION);
}

// A client file's accounts table, open under the alias AC, with one user.
class AccountsTable {
 public:
  // Creates clientac.dbf in a temporary directory with tag T1 on UPPER(act_num), then appends a
  // type B user row and a type X non-user row. If creation fails, table_ stays null and code()
  // reports that.
  AccountsTable() {
    table_ = d4create(&code_, dir_.File("clientac.dbf").c_str(),
                      {{"act_type", 'C', 1, 0}, {"act_num", 'C', 20, 0}, {"short_name", 'C', 8, 0},
                       {"entity", 'C', 40, 0}, {"long_desc", 'M', 10, 0}},
                      {{"T1", "UPPER(act_num)", "", false, false}});
    if (!table_) return;
    d4alias_set(table_, "AC");
    Append("B", "John", "JS", "John Smith");
    Append("X", "other", "", "Not a user account");
  }
  // Returns null when creation failed; each test asserts on this before it builds the manager.
  CODE4* code() { return table_ ? &code_ : nullptr; }

  void Append(const char* type, const char* id, const char* initials, const char* name) {
    d4append_start(table_);
    // Blanking first means fields that are not assigned, such as the long_desc memo, start empty.
    d4blank(table_);
    f4assign(d4field(table_, "act_type"), type);
    f4assign(d4field(table_, "act_num"), id);
    f4assign(d4field(table_, "short_name"), initials);
    f4assign(d4field(table_, "entity"), name);
    d4append(table_);
  }

  // "type|id|initials|name" of every record, in record order.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    // With no tag selected, records are walked in physical order, so a row appended by OnNewUser
    // comes last.
    d4tag_select(table_, nullptr);
    for (int rc = d4top(table_); rc == r4success && !d4eof(table_); rc = d4skip(table_, 1)) {
      rows.push_back(f4trmstr(d4field(table_, "act_type")) + "|" + f4trmstr(d4field(table_, "act_num")) + "|" +
                     f4trmstr(d4field(table_, "short_name")) + "|" + f4trmstr(d4field(table_, "entity")));
    }
    return rows;
  }

 private:
  testing_support::TempDir dir_;
  CODE4 code_;
  DATA4* table_ = nullptr;
};

// Calls each change handler after setting its text, the way typing would, so the model can derive
// values such as initials before OK. The raw pointers are captured, so the strings must outlive
// the runner; every call here passes literals.
ScriptedRunner TypeUser(const char* id, const char* fullName) {
  return ScriptedRunner([id, fullName](AddUserModel& model) {
    model.SetText(kUserId, id);
    model.OnChangeUserId();
    model.SetText(kFullName, fullName);
    model.OnChangeFullName();
    return model.OnOK();
  });
}

TEST(OnNewUserTest, AddsTheUserToTheAccountsTableAndRebuildsTheList) {
  FakeFrame frame;
  frame.users = {{"jdoe", "John Doe"}};
  ScopedMainWindow main(&frame);
  ScopedRecordingServices services;
  AccountsTable accounts;
  ASSERT_NE(accounts.code(), nullptr);
  CKXTaskManager manager(accounts.code(), "jdoe", "Client", "", "CA");
  CKXTaskManager::PopulateUserLists();

  // The host's user list gains the new user once it is in the table.
  ScriptedRunner runner([&](AddUserModel& model) {
    // Only the full name's change handler runs here. The expected row shows "Jo " stored as "Jo"
    // and the initials JAL derived from "Jo Ann Lee".
    model.SetText(kUserId, "Jo ");
    model.SetText(kFullName, "Jo Ann Lee");
    model.OnChangeFullName();
    frame.users["Jo"] = "Jo Ann Lee";
    return model.OnOK();
  });
  manager.SetAddUserDialogRunner(&runner);
  std::string id, name;
  ASSERT_EQ(manager.OnNewUser(id, name), 1);
  EXPECT_EQ(id, "Jo");
  EXPECT_EQ(name, "Jo Ann Lee");
  EXPECT_TRUE(services.MessageBoxes().empty());
  EXPECT_EQ(accounts.Rows(), (std::vector<std::string>{"B|John|JS|John Smith", "X|other||Not a user account",
                                                       "B|Jo|JAL|Jo Ann Lee"}));
  // The map is searched with "jo" for an id that was added as "Jo".
  EXPECT_GE(CKXTaskManager::UserMap()->GetIndex("jo"), 0);
  // Drops the process-wide user map this test caused to be built, so later tests do not see it.
  UserDirectory::Process().ForgetMap();
}

TEST(OnNewUserTest, AnIdAlreadyInTheTableIsNotWrittenAgain) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  ScopedRecordingServices services;
  AccountsTable accounts;
  ASSERT_NE(accounts.code(), nullptr);
  CKXTaskManager manager(accounts.code(), "jdoe", "Client", "", "CA");
  // Not in the user list, so the dialog lets it through; the table refuses it whatever its case.
  ScriptedRunner runner = TypeUser("JOHN", "Johnny");
  manager.SetAddUserDialogRunner(&runner);
  std::string id, name;
  // "JOHN" differs from the stored "John" only in case, yet OnNewUser returns 0 and reports the
  // failure.
  EXPECT_EQ(manager.OnNewUser(id, name), 0);
  ASSERT_EQ(services.MessageBoxes().size(), 1u);
  EXPECT_EQ(services.MessageBoxes()[0].text, "Failed to add JOHN.");
  // Still only the two constructor rows, so nothing was appended.
  EXPECT_EQ(accounts.Rows().size(), 2u);

  // An account of another type with the same id does not count.
  ScriptedRunner other = TypeUser("Other", "Other Person");
  manager.SetAddUserDialogRunner(&other);
  // "Other" matches the X row "other" apart from case, yet it is written with type B and initials
  // OP.
  EXPECT_EQ(manager.OnNewUser(id, name), 1);
  EXPECT_EQ(accounts.Rows().back(), "B|Other|OP|Other Person");
}

TEST(OnNewUserTest, UnderCloudSecurityTheUserIsACloudAccount) {
  FakeFrame frame;
  frame.cloudSecurity = true;
  ScopedMainWindow main(&frame);
  ScopedRecordingServices services;
  AccountsTable accounts;
  ASSERT_NE(accounts.code(), nullptr);
  CKXTaskManager manager(accounts.code(), "jdoe", "Client", "", "CA");
  // "John" exists only as a plain account, so the cloud account may take the id.
  ScriptedRunner runner = TypeUser("john", "John Cloud");
  manager.SetAddUserDialogRunner(&runner);
  std::string id, name;
  EXPECT_EQ(manager.OnNewUser(id, name), 1);
  // Under cloud security the appended row's type is '>' rather than 'B'.
  EXPECT_EQ(accounts.Rows().back(), ">|john|JC|John Cloud");
  UserDirectory::Process().ForgetMap();
}

}  // namespace

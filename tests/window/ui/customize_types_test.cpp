// Customize Types from an Issues window's grid, offscreen, over a sample
// client file: the command opens the Issue Types dialog, a type added there
// is stored in the client file on OK.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sstream>

#include <gtest/gtest.h>

#include "app/client_session.h"
#include "app/commands.h"
#include "custom/issue_types.h"
#include "custom/type_dialog_texts.h"
#include "custom/ui/type_edit_dialog.h"
#include "custom/ui/types_dialog.h"
#include "platform/profile.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "window/task_command_ids.h"
#include "window/task_manager.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"

namespace {

// qobject_cast gives null when no modal widget is active or it is of another type.
template <typename Dialog>
Dialog* ActiveModal() {
  return qobject_cast<Dialog*>(QApplication::activeModalWidget());
}

TEST(CustomizeTypes, TheGridCommandOpensTheIssueTypesDialogAndStoresOnOK) {
  testing_support::TempDir dir;
  testing_support::ScopedRecordingServices services;
  platform::SetProfilePaths(dir.File("profile.ini"), dir.File("version.ini"));
  const std::string base = dir.File("acme");
  std::ostringstream out, err;
  // InitCommand creates a new client file at base for mvries, which the session then opens.
  ASSERT_EQ(app::InitCommand({base, "", "mvries"}, out, err), 0) << err.str();
  std::string error;
  auto session = app::ClientSession::Open(base, "mvries", error);
  ASSERT_TRUE(session) << error;
  {
    window_ui::IssuesWindow window(session->TaskManager());
    window.show();
    ASSERT_NE(window.CurrentGridView(), nullptr);

    bool sawList = false;
    // The command shows the types dialog modally and runs its own event loop, so the clicks are
    // queued on a zero timer that fires inside that loop.
    QTimer::singleShot(0, [&] {
      auto* list = ActiveModal<custom_ui::TypesDialog>();
      ASSERT_NE(list, nullptr);
      sawList = true;
      // Queued before the Add click, because Add opens the edit dialog modally as well; this inner
      // timer fills in and accepts the editor from within that nested loop.
      QTimer::singleShot(0, [] {
        auto* editor = ActiveModal<custom_ui::TypeEditDialog>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor->IdEdit(), "XQ");
        QTest::keyClicks(editor->NameEdit(), "External Query");
        QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
      });
      QTest::mouseClick(list->Button(type_dialog::kAddButton), Qt::LeftButton);
      // Add returns only after the editor has closed, so OK on the list runs once XQ has been
      // added.
      QTest::mouseClick(list->OkButton(), Qt::LeftButton);
    });
    window.CurrentGridView()->RunCommand(task_commands::kCustomizeTypes);
    // sawList shows the timer ran; a failing ASSERT inside the lambda only leaves the lambda.
    EXPECT_TRUE(sawList);
  }
  // Reads the catalogue back from the frame's shared views block to confirm that OK stored the new
  // type.
  host::CXMLValueCollection catalogue;
  catalogue.SetDocument(session->Frame().GetSharedViewsBlock());
  EXPECT_NE(custom::FindTypeIndex(catalogue, "XQ"), -1);
  session.reset();
  // Clearing the profile paths keeps later tests from using the temporary directory's profile.
  platform::SetProfilePaths("", "");
}

}  // namespace

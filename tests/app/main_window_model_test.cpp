// The desktop host's main window without widgets: opening files, views,
// documents driving the selected documents, recent files.
#include <gtest/gtest.h>

#include <sstream>

#include "app/client_frame.h"
#include "app/commands.h"
#include "app/main_window_model.h"
#include "grid/data_set.h"
#include "host/main_frame.h"
#include "platform/guid.h"
#include "platform/profile.h"
#include "tests/app/client_fixture.h"

namespace {

class MainWindowModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProfilePaths(dir.File("profile.ini"), dir.File("version.ini"));
    base = dir.File("acme");
    std::ostringstream out, err;
    ASSERT_EQ(app::InitCommand({base, "", "mvries"}, out, err), 0) << err.str();
    ASSERT_EQ(app::SampleCommand({base, 40, 7, "mvries"}, out, err), 0) << err.str();
  }
  void TearDown() override { platform::SetProfilePaths("", ""); }

  testing_support::TempDir dir;
  std::string base;
};

}  // namespace

TEST_F(MainWindowModelTest, OpensAFileWithItsViewsDocumentsAndGrid) {
  app::MainWindowModel model("mvries");
  std::string error;
  EXPECT_EQ(model.Title(), "Papyrel");
  ASSERT_TRUE(model.Open(base + "TS.DBF", error)) << error;  // a table's path names its file
  EXPECT_EQ(model.BasePath(), base);
  EXPECT_EQ(model.Title(), "Papyrel - acme");
  EXPECT_EQ(model.CurrentView(), "user");
  EXPECT_EQ(model.Views().size(), 5u);
  EXPECT_FALSE(model.Documents().empty());
  EXPECT_EQ(model.Grid().GetVisibleColumns(), "docid;id;subject;type;assignedto;status;dueon;");
  long outstanding = model.Grid().GetRowCount();
  ASSERT_TRUE(model.SelectView("all", error)) << error;
  EXPECT_EQ(model.Grid().GetRowCount(), 40);
  EXPECT_GE(40, outstanding);
  EXPECT_EQ(model.StatusText(), "40 issues");
  EXPECT_FALSE(model.SelectView("nosuch", error));
  EXPECT_EQ(model.CurrentView(), "all");

  // A second open that fails keeps the first file.
  EXPECT_FALSE(model.Open(dir.File("missing"), error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(model.BasePath(), base);
}

TEST_F(MainWindowModelTest, TheDocumentSelectionFiltersTheDocumentView) {
  app::MainWindowModel model("mvries");
  std::string error;
  ASSERT_TRUE(model.Open(base, error)) << error;
  ASSERT_TRUE(model.SelectView("document", error)) << error;
  // The first document with issues: the view shows those and only those.
  int chosen = -1;
  for (int i = 0; i < static_cast<int>(model.Documents().size()) && chosen < 0; ++i) {
    ASSERT_TRUE(model.SelectDocuments({i}, error)) << error;
    if (model.Grid().GetRowCount() > 0) chosen = i;
  }
  ASSERT_GE(chosen, 0);
  auto* frame = host::GetHostFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->GetSelectedDocuments().size(), 1u);
  EXPECT_EQ(platform::GUIDtoBase64A(frame->GetSelectedDocuments()[0]), model.Documents()[chosen].id);
  for (long p = 0; p < model.Grid().GetRowCount(); ++p) {
    ASSERT_TRUE(model.Grid().MakeRecordCurrent(p));
    EXPECT_EQ(model.Grid().GetDataSet()->GetFieldString("docid").substr(0, 22), model.Documents()[chosen].id);
  }
  EXPECT_LT(model.Grid().GetRowCount(), 40);
}

TEST_F(MainWindowModelTest, RecentFilesLiveInTheProfile) {
  std::string other = dir.File("other");
  std::ostringstream out, err;
  ASSERT_EQ(app::InitCommand({other, "", "mvries"}, out, err), 0);
  {
    app::MainWindowModel model("mvries");
    std::string error;
    ASSERT_TRUE(model.Open(base, error));
    ASSERT_TRUE(model.Open(other, error));
    ASSERT_TRUE(model.Open(base, error));
  }
  app::MainWindowModel later("mvries");
  EXPECT_EQ(later.RecentFiles(), (std::vector<std::string>{base, other}));
  EXPECT_EQ(platform::GetProfileString(app::kRecentSection, "File1", ""), base);
}

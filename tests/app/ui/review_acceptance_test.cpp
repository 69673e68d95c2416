// Acceptance: search, the Issues Overview and the review report in papyrel as
// its main builds it, on the sample client file, driven as a user drives it:
// the search box by Ctrl+K and typing, the temporary tab closed by its close
// button, the overview dock from the View menu and a click on one of its
// bars. What they show is checked against the real command line.

#include <QChartView>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTabBar>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/review/overview_pane.h"
#include "app/review/review_desktop.h"
#include "app/review/temporary_tab.h"
#include "grid/ui/find_dialog.h"
#include "grid/ui/grid_view.h"
#include "tests/support/ui/desktop_fixture.h"

namespace {

using testing::HasSubstr;

class ReviewAcceptance : public testing_support::DesktopFixture {
 public:
  app::review::ReviewDesktop& Review() const { return *Window().Review(); }
  app::review::TemporaryTab& Tab() const { return *Review().Tab(); }

  // The current tab's view id.
  std::string CurrentView() const {
    auto* manager = Window().Model().TaskManager();
    return manager->GetShownViews()[static_cast<std::size_t>(manager->GetCurSel())].id;
  }
  // `papyrel-issues` in JSON.
  Json::Value Json(const std::vector<std::string>& args) {
    const auto result = Issues(args);
    Json::Value rows;
    std::istringstream(result.out) >> rows;
    return rows;
  }
  static std::vector<std::string> Column(const Json::Value& rows, const char* key) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row[key].asString());
    return out;
  }
  std::vector<std::string> TabColumn(const QString& title) const {
    QStandardItemModel* model = Tab().Rows();
    std::vector<std::string> out;
    for (int c = 0; c < model->columnCount(); ++c)
      if (model->horizontalHeaderItem(c)->text() == title)
        for (int r = 0; r < model->rowCount(); ++r) out.push_back(model->item(r, c)->text().toStdString());
    return out;
  }
  void OpenOverview() {
    QMenu* view = ClickMenuBar("View");
    ASSERT_NE(view, nullptr);
    ClickMenuItem(*view, "Issues Overview");
    QApplication::processEvents();
    ASSERT_TRUE(Review().OverviewDock()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Review().Overview()->Overview().has_value(); }, 5000));
  }
};

TEST_F(ReviewAcceptance, CtrlKSearchesTheViewAndTheTabClosesWithOneClick) {
  QLineEdit* box = Review().SearchBox();
  ASSERT_TRUE(box->isVisible());
  FocusGrid();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  ASSERT_EQ(QApplication::focusWidget(), box);
  QTest::keyClicks(box, "BALANCE");
  QTest::keyClick(box, Qt::Key_Return);

  ASSERT_TRUE(Tab().isVisible());
  EXPECT_FALSE(Window().Issues()->isVisible());
  EXPECT_EQ(Tab().Caption(), "Search: BALANCE");
  // The same rows as the command line's search of the view, in the view's columns.
  const Json::Value found = Json({"search", base, "balance", "--view", CurrentView(), "--user", kUser, "--format", "json"});
  ASSERT_GT(found.size(), 0u);
  EXPECT_EQ(TabColumn("Number"), Column(found, "id"));
  EXPECT_EQ(Tab().Rows()->columnCount(), static_cast<int>(found[0].size()));
  // The word is highlighted in each subject that holds it.
  QStandardItemModel* rows = Tab().Rows();
  int subject = -1;
  for (int c = 0; c < rows->columnCount(); ++c)
    if (rows->horizontalHeaderItem(c)->text() == "Subject") subject = c;
  ASSERT_GE(subject, 0);
  int highlighted = 0;
  for (int r = 0; r < rows->rowCount(); ++r) {
    const QVariantList spans = rows->item(r, subject)->data(app::review::kHighlightRole).toList();
    for (const QVariant& span : spans) {
      const QPoint s = span.toPoint();
      EXPECT_EQ(rows->item(r, subject)->text().mid(s.x(), s.y()).toLower(), "balance");
      ++highlighted;
    }
  }
  EXPECT_GT(highlighted, 0);

  QWidget* close = Tab().CloseButton();
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(Tab().isVisible());
  EXPECT_TRUE(Window().Issues()->isVisible());
}

TEST_F(ReviewAcceptance, CtrlFFindsInTheGridWhenItHasTheFocusAndSearchesElsewhere) {
  // From the documents list: the search box.
  FocusGrid();  // makes the main window the active one
  Window().DocumentList()->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  QTest::keyClick(Window().DocumentList(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), Review().SearchBox());

  // In the grid: the grid's own Find (its dialog), not the search box.
  FocusGrid();
  QTest::keyClick(&GridView(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(GridView().Finder(), nullptr);
  EXPECT_TRUE(GridView().Finder()->isVisible());
  EXPECT_NE(QApplication::focusWidget(), Review().SearchBox());
}

TEST_F(ReviewAcceptance, TheOverviewCountsTheViewAndABarClickNarrowsTheTab) {
  OpenOverview();
  const auto& overview = *Review().Overview()->Overview();
  // The outstanding issues of the current view, as the command line lists them.
  const Json::Value listed = Json({"list", base, "--view", CurrentView(), "--user", kUser, "--format", "json"});
  long outstanding = 0;
  std::map<std::string, long> byAssignee;
  for (const auto& row : listed)
    if (row["status"].asString() != "Completed" && !row["cleared"].asBool()) {
      ++outstanding;
      ++byAssignee[row["assignedto"].asString()];
    }
  ASSERT_GT(outstanding, 0);
  EXPECT_EQ(overview.outstanding, outstanding);
  for (const auto& bar : overview.assignees) EXPECT_EQ(bar.count, byAssignee[bar.label]) << bar.label;
  EXPECT_THAT(Review().Overview()->Summary()->text().toStdString(), HasSubstr(std::to_string(outstanding)));

  // A click on the first assignee's bar.
  const app::OverviewBar first = overview.assignees.front();
  QChartView* chart = Review().Overview()->Chart(app::OverviewChart::Assignee);
  const QPoint point = Review().Overview()->BarPoint(app::OverviewChart::Assignee, 0);
  ASSERT_FALSE(point.isNull());
  QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, point);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Tab().isVisible(); }, 2000));
  EXPECT_THAT(Tab().Caption().toStdString(), HasSubstr("Assignee: " + first.label));
  const std::vector<std::string> assignees = TabColumn("Assigned To");
  ASSERT_EQ(static_cast<long>(Tab().Rows()->rowCount()), first.count);
  for (const std::string& shown : assignees) EXPECT_EQ(shown, first.label);
  // One click clears the temporary filter.
  QTest::mouseClick(Tab().CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(Tab().isVisible());
  EXPECT_TRUE(Window().Issues()->isVisible());
}

TEST_F(ReviewAcceptance, TheOverviewFollowsTheViewAndTheChangedIssues) {
  OpenOverview();
  const std::string before = Review().Overview()->Overview()->viewId;
  // Another view's tab.
  const auto& views = Window().Model().TaskManager()->GetShownViews();
  std::string other;
  for (const auto& view : views)
    if (view.id != before) other = view.id;
  ASSERT_FALSE(other.empty());
  ClickTab(other);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Review().Overview()->Overview()->viewId == other; }, 3000));

  // An issue completed elsewhere in the window (the grid's rows change).
  ClickTab("all");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Review().Overview()->Overview()->viewId == "all"; }, 3000));
  const long outstanding = Review().Overview()->Overview()->outstanding;
  const Json::Value open = ListIssues("status<>'C' .AND. cleared=.F.");
  ASSERT_GT(open.size(), 0u);
  Issues({"complete", base, open[0]["id"].asString(), "--user", kUser});
  GridView().Grid().Refresh();  // the grid picks the change up, as after a save
  EXPECT_TRUE(QTest::qWaitFor([&] { return Review().Overview()->Overview()->outstanding == outstanding - 1; }, 3000));
}

TEST_F(ReviewAcceptance, PrintIssuesReportWritesThePdfOfTheCurrentView) {
  QMenu* file = MenuBarMenu("File");
  ASSERT_NE(file, nullptr);
  QAction* print = MenuItem(*file, "Print Issues Report...");
  ASSERT_NE(print, nullptr);
  EXPECT_TRUE(print->isEnabled());
  const std::string pdf = dir.File("review.pdf");
  std::string error;
  ASSERT_TRUE(Review().PrintReport(QString::fromStdString(pdf), error)) << error;
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(app_test::ReadWhole(pdf).substr(0, 5), "%PDF-");
}

}  // namespace

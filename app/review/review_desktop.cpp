#include "app/review/review_desktop.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QStyle>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

#include "app/client_session.h"
#include "app/issue_search.h"
#include "app/main_window_model.h"
#include "app/review/overview_pane.h"
#include "app/review/review_report.h"
#include "app/review/temporary_tab.h"
#include "grid/ui/grid_item_model.h"
#include "grid/ui/grid_view.h"
#include "window/task_manager.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"

namespace app::review {
namespace {

QString Plural(std::size_t n, const char* one, const char* many) {
  return QString("%1 %2").arg(n).arg(n == 1 ? one : many);
}

// The menu bar's menu titled `title` ("&View"), made before `before` when missing.
QMenu* MenuNamed(QMenuBar& bar, const QString& title, const QString& before) {
  QAction* beforeAction = nullptr;
  for (QAction* action : bar.actions()) {
    if (action->text() == title && action->menu()) return action->menu();
    if (action->text() == before) beforeAction = action;
  }
  auto* menu = new QMenu(title, &bar);
  if (beforeAction) bar.insertMenu(beforeAction, menu);
  else bar.addMenu(menu);
  return menu;
}

bool InsideGrid(QObject* object) {
  for (auto* widget = qobject_cast<QWidget*>(object); widget; widget = widget->parentWidget())
    if (qobject_cast<grid::ui::GridView*>(widget)) return true;
  return false;
}

}  // namespace

ReviewDesktop::ReviewDesktop(QMainWindow& window, MainWindowModel& model, QWidget& issuesHost)
    : QObject(&window), window_(window), model_(model), issuesHost_(issuesHost) {
  // The search box, at the end of the Issues toolbar.
  search_ = new QLineEdit(&window_);
  search_->setObjectName("issueSearchBox");
  search_->setPlaceholderText("Search issues (Ctrl+K)");
  search_->setClearButtonEnabled(true);
  search_->setMaximumWidth(260);
  search_->setToolTip("Words of the number, subject, description or resolution; \"a phrase\" in quotes");
  connect(search_, &QLineEdit::returnPressed, this, [this] { Search(search_->text()); });
  if (auto* toolbar = window_.findChild<QToolBar*>("issuesToolBar")) {
    toolbar->addSeparator();
    // A magnifier in the box, and on its toolbar entry where the toolbar
    // overflows into a menu.
    const QIcon icon = QIcon::fromTheme("edit-find", search_->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    search_->addAction(icon, QLineEdit::LeadingPosition);
    QAction* entry = toolbar->addWidget(search_);
    entry->setText("Search Issues");
    entry->setIcon(icon);
  }
  auto* findK = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &window_);
  connect(findK, &QShortcut::activated, this, &ReviewDesktop::FocusSearch);
  // Ctrl+F finds in a grid that has the focus (the grid takes it first, see
  // eventFilter); anywhere else it goes to the search box.
  auto* findF = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &window_);
  connect(findF, &QShortcut::activated, this, &ReviewDesktop::FocusSearch);
  qApp->installEventFilter(this);

  // The temporary tab, in place of the Issues window while it is open.
  tab_ = new TemporaryTab(&issuesHost_);
  tab_->hide();
  if (issuesHost_.layout()) issuesHost_.layout()->addWidget(tab_);
  connect(tab_, &TemporaryTab::Closed, this, &ReviewDesktop::CloseTemporaryTab);

  // The overview dock, from the View menu.
  dock_ = new QDockWidget("Issues Overview", &window_);
  dock_->setObjectName("issuesOverviewDock");
  pane_ = new OverviewPane(dock_);
  dock_->setWidget(pane_);
  window_.addDockWidget(Qt::RightDockWidgetArea, dock_);
  dock_->hide();
  QAction* toggle = dock_->toggleViewAction();
  toggle->setText("Issues &Overview");
  toggle->setObjectName("issuesOverviewAction");
  MenuNamed(*window_.menuBar(), "&View", "&Window")->addAction(toggle);
  connect(dock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible) ScheduleRefresh();
  });
  connect(pane_, &OverviewPane::BarClicked, this, &ReviewDesktop::Narrow);
  refresh_ = new QTimer(this);
  refresh_->setSingleShot(true);
  refresh_->setInterval(50);
  connect(refresh_, &QTimer::timeout, this, &ReviewDesktop::RefreshOverview);

  // File > Print Issues Report..., before the file menu's last group (Exit).
  QMenu* file = MenuNamed(*window_.menuBar(), "&File", QString());
  print_ = new QAction("Print Issues &Report...", this);
  print_->setObjectName("printIssuesReportAction");
  connect(print_, &QAction::triggered, this, &ReviewDesktop::OnPrint);
  QAction* lastSeparator = nullptr;
  for (QAction* action : file->actions())
    if (action->isSeparator()) lastSeparator = action;
  file->insertAction(lastSeparator, print_);
}

ReviewDesktop::~ReviewDesktop() {
  qApp->removeEventFilter(this);
  for (auto& connection : gridWatch_) disconnect(connection);
}

bool ReviewDesktop::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier && InsideGrid(watched)) {
      event->accept();  // the grid's own Find
      return false;
    }
  }
  return QObject::eventFilter(watched, event);
}

void ReviewDesktop::FocusSearch() {
  search_->setFocus(Qt::ShortcutFocusReason);
  search_->selectAll();
}

void ReviewDesktop::Attach(window_ui::IssuesWindow* issues) {
  for (auto& connection : gridWatch_) disconnect(connection);
  gridWatch_.clear();
  issues_ = issues;
  tab_->hide();
  print_->setEnabled(issues_ != nullptr);
  if (issues_) {
    connect(issues_->Tabs(), &QTabBar::currentChanged, this, [this] {
      WatchCurrentGrid();
      ScheduleRefresh();
    });
    connect(issues_, &window_ui::IssuesWindow::TabsReloaded, this, [this] {
      WatchCurrentGrid();
      ScheduleRefresh();
    });
    WatchCurrentGrid();
  }
  ScheduleRefresh();
}

void ReviewDesktop::WatchCurrentGrid() {
  for (auto& connection : gridWatch_) disconnect(connection);
  gridWatch_.clear();
  window_ui::TaskGridView* view = issues_ ? issues_->CurrentGridView() : nullptr;
  if (!view) return;
  // A saved, completed, cleared or deleted issue changes the grid's rows.
  QAbstractItemModel* rows = &view->Model();
  auto soon = [this] { ScheduleRefresh(); };
  gridWatch_.push_back(connect(rows, &QAbstractItemModel::dataChanged, this, soon));
  gridWatch_.push_back(connect(rows, &QAbstractItemModel::rowsInserted, this, soon));
  gridWatch_.push_back(connect(rows, &QAbstractItemModel::rowsRemoved, this, soon));
  gridWatch_.push_back(connect(rows, &QAbstractItemModel::modelReset, this, soon));
  gridWatch_.push_back(connect(rows, &QAbstractItemModel::layoutChanged, this, soon));
}

void ReviewDesktop::ScheduleRefresh() {
  if (dock_->isVisible()) refresh_->start();
}

std::optional<ListRequest> ReviewDesktop::CurrentRequest(std::string* viewName) const {
  CKXTaskManager* manager = issues_ ? model_.TaskManager() : nullptr;
  if (!manager || !model_.Session()) return std::nullopt;
  const int selected = manager->GetCurSel();
  const auto& views = manager->GetShownViews();
  if (selected < 0 || selected >= static_cast<int>(views.size())) return std::nullopt;
  const CKXTaskTabInfo& view = views[static_cast<std::size_t>(selected)];
  if (viewName) *viewName = view.name.empty() ? view.id : view.name;
  ListRequest request;
  request.viewId = view.id;
  request.frameDocuments = true;
  return request;
}

void ReviewDesktop::RefreshOverview() {
  std::string viewName;
  const auto request = CurrentRequest(&viewName);
  if (!request) {
    pane_->Show(std::nullopt, "No view to count: open a client file and show a view");
    return;
  }
  std::string error;
  auto overview = ComputeOverview(*model_.Session(), *request, error);
  pane_->Show(overview, QString::fromStdString(error));
}

void ReviewDesktop::ShowListing(const QString& caption, const IssueListing& listing,
                                const std::vector<std::string>& words, const QString& note) {
  tab_->Show(caption, listing, words, note);
  if (issues_) issues_->hide();
  tab_->show();
}

void ReviewDesktop::Search(const QString& words) {
  if (words.trimmed().isEmpty()) {
    CloseTemporaryTab();
    return;
  }
  const auto request = CurrentRequest();
  if (!request) return;
  SearchRequest search;
  search.list = *request;
  search.words = words.toStdString();
  std::string error;
  const auto listing = SearchIssues(*model_.Session(), search, error);
  if (!listing) {
    window_.statusBar()->showMessage(QString::fromStdString(error), 5000);
    return;
  }
  const std::vector<std::string> highlight = ParseSearchQuery(search.words).AllWords();
  const QString view = QString::fromStdString(listing->viewName.empty() ? listing->viewId : listing->viewName);
  ShowListing("Search: " + words.trimmed(), *listing, highlight,
              Plural(listing->rows.size(), "issue", "issues") + " of " + view + " found");
}

void ReviewDesktop::Narrow(OverviewChart chart, const QString& key, const QString& label) {
  std::string viewName;
  const auto request = CurrentRequest(&viewName);
  if (!request) return;
  std::string error;
  const auto listing =
      ListIssues(*model_.Session(), NarrowToBar(*model_.Session(), *request, chart, key.toStdString()), error);
  if (!listing) {
    window_.statusBar()->showMessage(QString::fromStdString(error), 5000);
    return;
  }
  const QString filter = QString::fromStdString(NarrowCaption(chart, label.toStdString()));
  ShowListing(QString::fromStdString(viewName) + " - " + filter, *listing, {},
              "Temporary filter " + filter + ": " + Plural(listing->rows.size(), "outstanding issue", "outstanding issues") +
                  ". Close the tab to clear it.");
}

void ReviewDesktop::CloseTemporaryTab() {
  tab_->hide();
  if (issues_) issues_->show();
}

bool ReviewDesktop::PrintReport(const QString& path, std::string& error) {
  const auto request = CurrentRequest();
  if (!request) {
    error = "no view to report: open a client file and show a view";
    return false;
  }
  return WriteReviewReport(*model_.Session(), *request, path.toStdString(), error);
}

void ReviewDesktop::OnPrint() {
  const QString client = model_.IsOpen() ? QFileInfo(QString::fromStdString(model_.BasePath())).fileName() : "Issues";
  const QString suggested = QDir::home().filePath(client + " Issues Report.pdf");
  const QString path = QFileDialog::getSaveFileName(&window_, "Print Issues Report", suggested, "PDF files (*.pdf)");
  if (path.isEmpty()) return;
  std::string error;
  if (!PrintReport(path, error)) {
    QMessageBox::warning(&window_, "Print Issues Report", QString::fromStdString(error));
    return;
  }
  window_.statusBar()->showMessage("Wrote " + path, 5000);
}

}  // namespace app::review

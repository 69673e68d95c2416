#include "app/desktop/main_window.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/desktop/toolbar_icons.h"
#include "app/desktop/window_state.h"
#include "app/review/review_desktop.h"
#include "grid/process.h"
#include "grid/ui/grid_item_model.h"
#include "host/host_services.h"
#include "host/main_frame.h"
#include "grid/ui/menu_builder.h"
#include "window/task_browse.h"
#include "window/task_manager.h"
#include "window/task_manager_texts.h"
#include "window/ui/issue_editor_factory.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"

namespace app::desktop {

namespace {

// The process of an Issues window's grid. Papyrel defines no event
// subroutines for issue grids: the grid asks its process around every append
// and cell update, and an empty process answers 0, which changes nothing.
std::unique_ptr<grid::CProcess> IssueGridProcess(const CKXTaskPage&) { return std::make_unique<grid::CProcess>(); }

}  // namespace

MainWindow::MainWindow(std::unique_ptr<MainWindowModel> model) : MainWindow(*model) {
  ownedModel_ = std::move(model);
  setAttribute(Qt::WA_DeleteOnClose);
}

MainWindow::MainWindow(MainWindowModel& model, QWidget* parent) : QMainWindow(parent), model_(model) {
  setWindowTitle(kProgramTitle);
  editorFactory_ = std::make_unique<window_ui::IssueEditorFactory>(this);
  splitter_ = new QSplitter(this);

  auto* side = new QWidget(splitter_);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(6, 6, 0, 6);
  auto* sideTitle = new QLabel("Documents", side);
  QFont bold = sideTitle->font();
  bold.setBold(true);
  sideTitle->setFont(bold);
  sideLayout->addWidget(sideTitle);
  documents_ = new QListWidget(side);
  documents_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  sideLayout->addWidget(documents_);
  connect(documents_, &QListWidget::itemSelectionChanged, this, &MainWindow::OnDocumentsSelected);

  issuesHost_ = new QWidget(splitter_);
  auto* issuesLayout = new QVBoxLayout(issuesHost_);
  issuesLayout->setContentsMargins(0, 6, 6, 6);

  splitter_->addWidget(side);
  splitter_->addWidget(issuesHost_);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({220, 780});
  setCentralWidget(splitter_);
  status_ = new QLabel(this);
  status_->setObjectName("statusLabel");
  statusBar()->addWidget(status_);
  user_ = new QLabel(this);
  user_->setObjectName("userLabel");
  statusBar()->addPermanentWidget(user_);
  BuildMenus();
  review_ = new review::ReviewDesktop(*this, model_, *issuesHost_);
  connect(documents_, &QListWidget::itemSelectionChanged, review_, &review::ReviewDesktop::ScheduleRefresh);
  Reload();
}

MainWindow::~MainWindow() {
  // The Issues window goes before the file's manager it shows.
  delete issues_;
  issues_ = nullptr;
  if (CKXTaskManager* manager = model_.TaskManager()) {
    manager->OnDestroy();
    manager->SetEditorFactory(nullptr);
  }
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  QAction* open = file->addAction("&Open...", this, &MainWindow::OnOpen);
  open->setShortcut(QKeySequence::Open);
  recentMenu_ = file->addMenu("Recent &Files");
  file->addSeparator();
  switchUser_ = file->addAction("Switch &User...", this, &MainWindow::OnSwitchUser);
  file->addSeparator();
  QAction* quit = file->addAction("E&xit", this, &QWidget::close);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(file, &QMenu::aboutToShow, this, &MainWindow::RebuildRecentMenu);
  RebuildRecentMenu();

  editMenu_ = menuBar()->addMenu("&Edit");
  // Filled each time it opens: the selected page's grid menu, with the
  // states from its update handlers.
  connect(editMenu_, &QMenu::aboutToShow, this, &MainWindow::FillEditMenu);
  BuildViewMenu();

  QMenu* issues = menuBar()->addMenu("&Issues");
  newIssue_ = issues->addAction(ToolbarIcon(ToolbarIconKind::NewIssue), "&New Issue...", this,
                                &MainWindow::NewIssue);
  newIssue_->setObjectName("newIssueAction");
  // Ctrl+I, as the grids' menus show it; the desktop's usual Ctrl+N works too.
  newIssue_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_I), QKeySequence(QKeySequence::New)});
  QAction* newIssue = newIssue_;
  issues->addSeparator();
  customizeViews_ = issues->addAction("Customize &Views...", this, [this] { if (issues_) issues_->CustomizeViews(); });
  QAction* defaults = issues->addAction(QString::fromUtf8(task_manager_text::kDefaultViewsCaption.data()), this,
                                        &MainWindow::DefaultViews);
  defaults->setIcon(ToolbarIcon(ToolbarIconKind::DefaultViews));
  QAction* colour = issues->addAction("Set &Alternate Color...", this, &MainWindow::SetAlternateColor);
  colour->setIcon(ToolbarIcon(ToolbarIconKind::AlternateColor));
  customizeTypes_ = issues->addAction("Customize &Types...", this, [this] {
    if (auto* m = model_.TaskManager()) m->CustomizeTypes();
  });
  connect(issues, &QMenu::aboutToShow, this, &MainWindow::UpdateCommandStates);
  grid::ui::AssignAccelerators(*issues);

  QToolBar* toolbar = addToolBar("Issues");
  toolbar->setObjectName("issuesToolBar");
  toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolbar->setMovable(false);
  toolbar->addAction(newIssue);
  toolbar->addSeparator();
  toolbar->addAction(defaults);
  toolbar->addAction(colour);

  windowMenu_ = menuBar()->addMenu("&Window");
  connect(windowMenu_, &QMenu::aboutToShow, this, &MainWindow::RebuildWindowMenu);
  RebuildWindowMenu();

  QMenu* help = menuBar()->addMenu("&Help");
  QAction* issuesHelp = help->addAction("&Issues Help", this, [] { CKXTaskBrowse::OnCommandHelp(); });
  issuesHelp->setShortcut(QKeySequence::HelpContents);
  help->addSeparator();
  help->addAction("&About Papyrel...", this, &MainWindow::OnAbout);
}

void MainWindow::FillEditMenu() {
  for (QMenu* sub : editMenu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
  editMenu_->clear();
  window_ui::TaskGridView* view = issues_ ? issues_->CurrentGridView() : nullptr;
  if (!view) {
    editMenu_->addAction("(no issue view)")->setEnabled(false);
    return;
  }
  grid::Menu items;
  view->Grid().AddMenuItems(items);
  QPointer<window_ui::TaskGridView> target(view);
  grid::ui::AddMenuItems(*editMenu_, items, [target](unsigned id) {
    if (target) target->RunCommand(id);
  });
  grid::ui::UpdateMenuStates(*editMenu_, [view](unsigned id) { return view->Grid().UpdateCommand(id); });
  editMenu_->addSeparator();
  view->AddUndoItems(*editMenu_);
  grid::ui::AssignAccelerators(*editMenu_);
}

void MainWindow::RebuildRecentMenu() {
  recentMenu_->clear();
  std::vector<std::string> files = model_.RecentFiles();
  int n = 1;
  for (const std::string& base : files) {
    QString path = QString::fromStdString(base);
    QAction* action = recentMenu_->addAction(QString("&%1 %2").arg(n++).arg(path));
    connect(action, &QAction::triggered, this, [this, path] { OpenClientFile(path); });
  }
  recentMenu_->setEnabled(!files.empty());
}

bool MainWindow::OpenClientFile(const QString& path, std::string* error) {
  // One client file at a time: the other windows of the file open now close,
  // and this one's Issues window goes first (opening another file closes
  // that file's manager).
  for (MainWindow* other : FileWindows())
    if (other != this) other->close();
  delete issues_;
  issues_ = nullptr;
  if (model_.IsOpen()) SaveState();
  std::string why;
  const bool opened = model_.Open(path.toStdString(), why);
  if (!opened || !why.empty()) {  // not opened, or opened but the view did not apply
    if (error) *error = why;
    else ShowError(why);
  }
  Reload();
  if (opened) RestoreState();
  return opened;
}

void MainWindow::Reload() {
  loading_ = true;
  setWindowTitle(TitleText());
  documents_->clear();
  for (const DocumentItem& document : model_.Documents()) documents_->addItem(QString::fromStdString(document.text));
  delete issues_;
  issues_ = nullptr;
  if (CKXTaskManager* manager = model_.TaskManager()) {
    manager->SetEditorFactory(editorFactory_.get());
    issues_ = new window_ui::IssuesWindow(*manager, issuesHost_, IssueGridProcess);
    issuesHost_->layout()->addWidget(issues_);
    state_ = std::make_unique<WindowState>(model_.BasePath(), model_.CurrentUser());
    issues_->SetLayoutStore(state_.get());
    connect(issues_->Tabs(), &QTabBar::currentChanged, this, &MainWindow::UpdateStatus);
    connect(issues_, &window_ui::IssuesWindow::TabsReloaded, this, &MainWindow::UpdateStatus);
  }
  InstallLinkHandler();
  if (review_) review_->Attach(issues_);

  for (QAction* action : findChild<QToolBar*>("issuesToolBar")->actions()) action->setEnabled(issues_ != nullptr);
  switchUser_->setEnabled(model_.IsOpen());
  loading_ = false;
  UpdateStatus();
}

void MainWindow::UpdateCommandStates() {
  // A file that blocks new issues or customising disables what they block.
  const CKXTaskManager* manager = issues_ ? model_.TaskManager() : nullptr;
  host::CProcessDockFrame* frame = manager ? host::GetHostFrame() : nullptr;
  newIssue_->setEnabled(manager && !(frame && frame->IsNewIssueBlocked()));
  customizeViews_->setEnabled(manager && manager->IsCommandEnabled(task_manager_text::kCustomizeViewsCommand));
  customizeTypes_->setEnabled(manager && manager->IsCommandEnabled(task_manager_text::kCustomizeTypesCommand));
}

QString MainWindow::UserText() const {
  if (!model_.IsOpen()) return QString();
  // The user's name as the file lists it; the id for a user it does not list.
  const std::string id = model_.CurrentUser();
  QString name = QString::fromStdString(id);
  for (const UserItem& user : model_.Users())
    if (QString::fromStdString(user.id).compare(QString::fromStdString(id), Qt::CaseInsensitive) == 0 &&
        !user.name.empty())
      name = QString::fromStdString(user.name);
  return QString("User: %1").arg(name);
}

QString MainWindow::TitleText() const {
  if (!model_.IsOpen()) return kProgramTitle;
  QString name = QFileInfo(QString::fromStdString(model_.BasePath())).fileName();
  if (model_.WindowNumber() > 1) name += QString(":%1").arg(model_.WindowNumber());
  return QString("%1 \u2014 %2").arg(name, kProgramTitle);
}

void MainWindow::UpdateStatus() {
  user_->setText(UserText());
  user_->setToolTip(model_.IsOpen() ? QString::fromStdString(model_.CurrentUser()) : QString());
  UpdateCommandStates();
  window_ui::TaskGridView* view = issues_ ? issues_->CurrentGridView() : nullptr;
  if (!view) {
    status_->setText(model_.IsOpen() ? QString() : "No client file open");
    return;
  }
  // The count follows the tab's rows however they change (a refresh, a
  // delete, its undo, a restore), not only a change of tab.
  const auto& rowsModel = view->Model();
  connect(&rowsModel, &QAbstractItemModel::modelReset, this, &MainWindow::UpdateStatus, Qt::UniqueConnection);
  connect(&rowsModel, &QAbstractItemModel::rowsInserted, this, &MainWindow::UpdateStatus, Qt::UniqueConnection);
  connect(&rowsModel, &QAbstractItemModel::rowsRemoved, this, &MainWindow::UpdateStatus, Qt::UniqueConnection);
  const long rows = view->Grid().GetRowCount();
  status_->setText(QString("%1 %2").arg(rows).arg(rows == 1 ? "issue" : "issues"));
}

void MainWindow::NewIssue() {
  if (CKXTaskManager* manager = model_.TaskManager()) manager->AddNew("", nullptr, false, nullptr, nullptr, 0);
}

void MainWindow::DefaultViews() {
  if (issues_) issues_->DefaultViews();
  UpdateStatus();
}

void MainWindow::SetAlternateColor() {
  if (issues_) issues_->SetAlternateColor();
}

void MainWindow::OnOpen() {
  // In the open file's folder (or the most recent one's).
  QString folder;
  if (model_.IsOpen()) folder = QFileInfo(QString::fromStdString(model_.BasePath())).absolutePath();
  else if (const auto recent = model_.RecentFiles(); !recent.empty())
    folder = QFileInfo(QString::fromStdString(recent.front())).absolutePath();
  QString path = QFileDialog::getOpenFileName(this, "Open Client File", folder,
                                              "Client files (*ts.dbf);;All files (*)");
  if (!path.isEmpty()) OpenClientFile(path);
}

void MainWindow::OnAbout() {
  QMessageBox::about(this, "About Papyrel",
                     QString("<b>%1</b> %2<br>The desktop host of the Issues module.").arg(kProgramTitle, kVersion));
}

void MainWindow::OnDocumentsSelected() {
  if (loading_) return;
  std::vector<int> rows;
  for (const QModelIndex& index : documents_->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  model_.SelectDocuments(rows);
  for (MainWindow* window : FileWindows())
    if (window != this) window->ShowSelectedDocuments();
  UpdateStatus();
}

void MainWindow::ShowError(const std::string& error) {
  host::KXMessageBox(error, host::MB_OK | host::MB_ICONWARNING, kProgramTitle);
}

}  // namespace app::desktop

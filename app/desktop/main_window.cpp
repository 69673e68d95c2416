#include "app/desktop/main_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "grid/ui/grid_item_model.h"
#include "grid/ui/grid_view.h"
#include "grid/ui/menu_builder.h"

namespace app::desktop {

MainWindow::MainWindow(MainWindowModel& model, QWidget* parent) : QMainWindow(parent), model_(model) {
  setWindowTitle(kProgramTitle);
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

  auto* right = new QWidget(splitter_);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 6, 6, 6);
  auto* bar = new QHBoxLayout;
  auto* viewLabel = new QLabel("&View:", right);
  viewChooser_ = new QComboBox(right);
  viewChooser_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  viewLabel->setBuddy(viewChooser_);
  bar->addWidget(viewLabel);
  bar->addWidget(viewChooser_);
  bar->addStretch(1);
  rightLayout->addLayout(bar);
  gridHost_ = new QWidget(right);
  auto* gridLayout = new QVBoxLayout(gridHost_);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(gridHost_, 1);
  connect(viewChooser_, &QComboBox::currentIndexChanged, this, &MainWindow::OnViewChosen);

  splitter_->addWidget(side);
  splitter_->addWidget(right);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({220, 780});
  setCentralWidget(splitter_);
  status_ = new QLabel(this);
  statusBar()->addWidget(status_);
  BuildMenus();
  Reload();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  QAction* open = file->addAction("&Open...", this, &MainWindow::OnOpen);
  open->setShortcut(QKeySequence::Open);
  recentMenu_ = file->addMenu("Recent &Files");
  file->addSeparator();
  QAction* quit = file->addAction("E&xit", this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);
  connect(file, &QMenu::aboutToShow, this, &MainWindow::RebuildRecentMenu);
  RebuildRecentMenu();

  editMenu_ = menuBar()->addMenu("&Edit");
  connect(editMenu_, &QMenu::aboutToShow, this, [this] {
    // The grid's own menu, with states from its update handlers.
    editMenu_->clear();
    if (!view_) return;
    grid::Menu items;
    model_.Grid().AddMenuItems(items);
    grid::ui::FillMenu(*editMenu_, items, [this](unsigned id) { return model_.Grid().UpdateCommand(id); },
                       [this](unsigned id) { view_->RunCommand(id); });
    emit editMenu_->aboutToShow();  // FillMenu's handler sets the states now
  });

  QMenu* help = menuBar()->addMenu("&Help");
  help->addAction("&About Papyrel...", this, &MainWindow::OnAbout);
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
  std::string why;
  if (!model_.Open(path.toStdString(), why)) {
    if (error) *error = why;
    else ShowError(why);
    return false;
  }
  if (!why.empty()) {  // opened, but the view did not apply
    if (error) *error = why;
    else ShowError(why);
  }
  Reload();
  return true;
}

void MainWindow::Reload() {
  loading_ = true;
  setWindowTitle(QString::fromStdString(model_.Title()));
  documents_->clear();
  for (const DocumentItem& document : model_.Documents()) documents_->addItem(QString::fromStdString(document.text));
  viewChooser_->clear();
  int current = 0;
  for (const ViewItem& view : model_.Views()) {
    if (view.id == model_.CurrentView()) current = viewChooser_->count();
    viewChooser_->addItem(QString::fromStdString(view.name), QString::fromStdString(view.id));
  }
  viewChooser_->setCurrentIndex(current);
  viewChooser_->setEnabled(model_.IsOpen());
  // A new file brings a new grid: its view is made anew.
  delete view_;
  view_ = nullptr;
  if (model_.IsOpen()) {
    view_ = new grid::ui::GridView(model_.Grid(), gridHost_);
    view_->SetAlternateColor(0xF3F6FA);
    gridHost_->layout()->addWidget(view_);
    connect(&view_->Model(), &QAbstractItemModel::modelReset, this, &MainWindow::UpdateStatus);
  }
  loading_ = false;
  UpdateStatus();
}

void MainWindow::UpdateStatus() {
  status_->setText(QString::fromStdString(model_.StatusText()));
}

void MainWindow::OnOpen() {
  QString path = QFileDialog::getOpenFileName(this, "Open Client File", QString(),
                                              "Client files (*ts.dbf *TS.DBF);;All files (*)");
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
  std::string error;
  if (!model_.SelectDocuments(rows, error)) ShowError(error);
}

void MainWindow::OnViewChosen(int index) {
  if (loading_ || index < 0) return;
  std::string error;
  if (!model_.SelectView(viewChooser_->itemData(index).toString().toStdString(), error)) ShowError(error);
}

void MainWindow::ShowError(const std::string& error) {
  QMessageBox::warning(this, kProgramTitle, QString::fromStdString(error));
}

}  // namespace app::desktop

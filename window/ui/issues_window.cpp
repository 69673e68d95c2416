/*
 * Shows the task manager's state on screen: a tab bar above a stacked widget whose fixed page is
 * the centred panel. It installs an IssuePageFactory so each page the manager makes gets its grid
 * view in that stack, and it registers dialog runners and a tabs-reloaded handler with the
 * manager. Each view command calls the manager and then Refresh. Refresh rebuilds the tabs from
 * GetShownViews, selects GetCurSel, and shows the current page's grid view or else the panel. The
 * destructor withdraws every pointer it gave the manager, and refreshing_ keeps tab moves made by
 * Refresh itself from reaching the manager.
 */
#include "window/ui/issues_window.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "grid/ui/menu_builder.h"
#include "host/main_frame.h"
#include "window/color_chooser.h"
#include "window/task_manager.h"
#include "window/task_manager_texts.h"
#include "window/ui/issue_page_factory.h"
#include "window/ui/task_grid_view.h"
#include "window/ui/view_dialog_runners.h"
#include "window/ui/type_dialog_runner.h"

namespace window_ui {

namespace tm = task_manager_text;

namespace {

// The explicit length lets views that are not null-terminated convert correctly.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// The colour dialog with the window's custom colours.
class QtColorChooser : public ColorChooser {
 public:
  explicit QtColorChooser(QWidget* parent) : parent_(parent) {}
  // QColorDialog's custom colours are global, so the window's 16 are loaded before each opening. A
  // cancelled dialog gives an invalid colour and so no value. The result packs red into the low
  // byte: red 0x12, green 0x34, blue 0x56 gives 0x563412.
  std::optional<COLORREF> Choose(COLORREF initial, const std::array<COLORREF, 16>& customColors) override {
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(customColors[static_cast<std::size_t>(i)]));
    QColor chosen = QColorDialog::getColor(ToQColor(initial), parent_);
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<COLORREF>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
  }

 private:
  static QColor ToQColor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
  QWidget* parent_;
};

}  // namespace

// The initialiser list runs in the header's declaration order: stack_ exists before panel_ is
// parented to it, and showView_ exists before its menu.
IssuesWindow::IssuesWindow(CKXTaskManager& manager, QWidget* parent, GridProcessMaker processes)
    : QWidget(parent), manager_(manager), tabs_(new QTabBar(this)), stack_(new QStackedWidget(this)),
      panel_(new QWidget(stack_)), panelText_(new QLabel(Q(tm::kPanelTextCaption), panel_)),
      showView_(new QToolButton(panel_)), showViewMenu_(new QMenu(showView_)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tabs_->setDocumentMode(true);
  tabs_->setExpanding(false);
  tabs_->setObjectName("issueTabs");
  layout->addWidget(tabs_);
  layout->addWidget(stack_, 1);

  // The panel: its text and four buttons, centred in the window.
  panel_->setObjectName("noViewsPanel");
  // Rows and columns 0 and 2 stretch around cell (1,1), which keeps the box centred at any window
  // size.
  auto* outer = new QGridLayout(panel_);
  auto* box = new QWidget(panel_);
  auto* boxLayout = new QVBoxLayout(box);
  panelText_->setWordWrap(true);
  panelText_->setAlignment(Qt::AlignCenter);
  panelText_->setMaximumWidth(420);
  boxLayout->addWidget(panelText_);
  auto* buttons = new QHBoxLayout;
  auto* newView = new QPushButton(Q(tm::kNewViewCaption), box);
  // The enabled state is read once here; Refresh does not update it.
  newView->setEnabled(manager_.IsCommandEnabled(tm::kNewViewCommand));
  connect(newView, &QPushButton::clicked, this, [this] {
    manager_.EditView(-1, 0);
    Refresh();
  });
  showView_->setText(Q(tm::kShowViewCaption));
  // A click on the button's main part shows the first hidden view, and its arrow opens the menu.
  showView_->setPopupMode(QToolButton::MenuButtonPopup);
  showView_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  showView_->setMenu(showViewMenu_);
  // The menu is rebuilt on every opening, so it lists the views that are hidden at that moment.
  connect(showViewMenu_, &QMenu::aboutToShow, this, [this] { FillShowViewMenu(*showViewMenu_); });
  connect(showView_, &QToolButton::clicked, this, [this] { ShowHiddenView(0); });
  auto* defaults = new QPushButton(Q(tm::kDefaultViewsCaption), box);
  connect(defaults, &QPushButton::clicked, this, &IssuesWindow::DefaultViews);
  buttons->addWidget(newView);
  buttons->addWidget(showView_);
  auto* customize = new QPushButton(Q(tm::kCustomizeViewsCaption), box);
  customize->setEnabled(manager_.IsCommandEnabled(tm::kCustomizeViewsCommand));
  connect(customize, &QPushButton::clicked, this, &IssuesWindow::CustomizeViews);
  buttons->addWidget(customize);
  buttons->addWidget(defaults);
  boxLayout->addLayout(buttons);
  outer->addWidget(box, 1, 1);
  outer->setRowStretch(0, 1);
  outer->setRowStretch(2, 1);
  outer->setColumnStretch(0, 1);
  outer->setColumnStretch(2, 1);
  stack_->addWidget(panel_);

  // The views-changed callback runs after a view command run from a grid, and that grid's page may
  // be going. Queuing Refresh to the next event loop turn keeps the window from reworking the tabs
  // inside that command.
  factory_ = std::make_unique<IssuePageFactory>(
      *stack_, [this] { QTimer::singleShot(0, this, &IssuesWindow::Refresh); }, std::move(processes));
  // Set before the tabs are loaded below, so each page made during that load gets a grid.
  manager_.SetPageFactory(factory_.get());
  viewDialogs_ = std::make_unique<ViewDialogs>(manager_, this);
  typesRunner_ = std::make_unique<QtTypesDialogRunner>(this);
  manager_.SetTypesDialogRunner(typesRunner_.get());
  // Pages made before the factory was here have no grid: the tabs are built
  // again (or for the first time).
  if (manager_.IsInitialised()) manager_.ReloadCustomPages();
  else manager_.OnInitialUpdate();
  connect(tabs_, &QTabBar::currentChanged, this, &IssuesWindow::OnTabChanged);
  tabs_->setContextMenuPolicy(Qt::DefaultContextMenu);
  // Another Issues window's change of views, or another user signing in,
  // rebuilds the manager's tabs: show them.
  manager_.SetTabsReloadedHandler([this] {
    Refresh();
    emit TabsReloaded();
  });
  Refresh();
}

IssuesWindow::~IssuesWindow() {
  // The manager outlives the window, so each pointer or callback the window handed it is withdrawn
  // here.
  manager_.SetTabsReloadedHandler(nullptr);
  manager_.SetPageFactory(nullptr);
  manager_.SetTypesDialogRunner(nullptr);
}

// Existing tabs are reused. Example: 5 tabs and 3 shown views remove tabs 4 and 3 from the end,
// then rename 0 to 2. A view with no name shows its id.
void IssuesWindow::Refresh() {
  // removeTab and setCurrentIndex emit currentChanged, and this flag makes OnTabChanged ignore
  // those signals.
  refreshing_ = true;
  const std::vector<CKXTaskTabInfo>& views = manager_.GetShownViews();
  while (tabs_->count() > static_cast<int>(views.size())) tabs_->removeTab(tabs_->count() - 1);
  for (std::size_t i = 0; i < views.size(); ++i) {
    const QString text = QString::fromStdString(views[i].name.empty() ? views[i].id : views[i].name);
    if (static_cast<int>(i) < tabs_->count()) tabs_->setTabText(static_cast<int>(i), text);
    else tabs_->addTab(text);
  }
  const int selected = manager_.GetCurSel();
  // An out-of-range selection leaves the tab bar's own current index as it is.
  if (selected >= 0 && selected < tabs_->count()) tabs_->setCurrentIndex(selected);
  refreshing_ = false;

  tabs_->setVisible(!views.empty());
  showView_->setEnabled(!manager_.GetHiddenViews().empty());
  // Null when there is no current page, the page's grid is not an IssuePageGrid, or its view was
  // deleted. In each case the panel shows. Watch applies the user's layout the first time a view
  // is seen.
  if (TaskGridView* view = CurrentGridView()) {
    Watch(*view);
    stack_->setCurrentWidget(view);
  } else {
    stack_->setCurrentWidget(panel_);
  }
}

TaskGridView* IssuesWindow::CurrentGridView() const {
  CKXTaskPage* page = manager_.GetCurPage();
  if (!page) return nullptr;
  auto* grid = dynamic_cast<IssuePageGrid*>(page->GetGrid());
  return grid ? grid->View() : nullptr;
}

void IssuesWindow::OnTabChanged(int index) {
  // Ignores signals raised during Refresh, the -1 sent when the bar empties, and a re-selection of
  // the manager's current tab.
  if (refreshing_ || index < 0 || index == manager_.GetCurSel()) return;
  manager_.SelectTab(index);
  Refresh();
}

void IssuesWindow::DefaultViews() {
  manager_.DefaultViews();
  Refresh();
}

void IssuesWindow::ShowHiddenView(int position) {
  // Positions count from 0 among the hidden views; with 2 hidden views only 0 and 1 act. The
  // manager's command id is the first Show View id plus the position.
  if (position < 0 || position >= static_cast<int>(manager_.GetHiddenViews().size())) return;
  manager_.OnShowViewCommand(tm::kShowViewFirstCommand + position);
  Refresh();
}

void IssuesWindow::HideCurrentView() {
  const int selected = manager_.GetCurSel();
  if (selected < 0) return;
  // Copied, so the index and shared flag used below do not depend on the shown list once it
  // changes.
  const CKXTaskTabInfo view = manager_.GetShownViews()[static_cast<std::size_t>(selected)];
  manager_.ShowView(view.index, view.shared, false);
  Refresh();
}

void IssuesWindow::SetAlternateColor() {
  // The chooser lives on the stack only for the manager's call.
  QtColorChooser chooser(this);
  manager_.OnSetAlternateColor(chooser);
  Refresh();
}

void IssuesWindow::CustomizeViews() {
  viewDialogs_->CustomizeViews();
  Refresh();
}

void IssuesWindow::FillShowViewMenu(QMenu& menu) {
  menu.clear();
  int position = 0;
  for (const CKXTaskManager::MenuItem& item : manager_.CreateShowPopup()) {
    const int at = position++;
    // Each action captures its own position, in the order CreateShowPopup returns the items.
    menu.addAction(QString::fromStdString(item.text), this, [this, at] { ShowHiddenView(at); });
  }
}

std::unique_ptr<QMenu> IssuesWindow::MakeContextMenu(const QPoint& position) {
  // The point is mapped into the tab bar's coordinates. A hidden bar never counts as hit, so the
  // manager gets -1 there.
  const QPoint onTabs = tabs_->mapFrom(this, position);
  const int hitTab = tabs_->isVisible() ? tabs_->tabAt(onTabs) : -1;
  const CKXTaskManager::ContextMenu context = manager_.OnContextMenu(hitTab);
  // Refresh shows any change the manager made for this click before the tab items below read
  // GetCurSel.
  Refresh();
  auto menu = std::make_unique<QMenu>(this);
  if (context.menu == tm::kTabMenu) {
    const int selected = manager_.GetCurSel();
    // Captured by value in the actions, so each acts on the view the menu opened for, even if the
    // selection changes before it is chosen.
    const CKXTaskTabInfo view = manager_.GetShownViews()[static_cast<std::size_t>(selected)];
    // A file that blocks new issues or customising keeps its views as they are.
    host::CProcessDockFrame* frame = host::GetHostFrame();
    // No host frame means nothing is blocked. Hide View and Reset Sort and Grouping are not gated
    // by this flag.
    const bool changeable = !(frame && (frame->IsNewIssueBlocked() || frame->IsCustomizeBlocked()));
    menu->addAction("&Edit View...", this, [this, view] {
      manager_.EditView(view.index, view.shared);
      Refresh();
    })->setEnabled(changeable);
    menu->addAction("&Copy View", this, [this, view] {
      manager_.CopyView(view.index, view.shared);
      Refresh();
    })->setEnabled(changeable);
    menu->addAction("&Hide View", this, &IssuesWindow::HideCurrentView);
    menu->addAction("&Delete View", this, [this, view] {
      manager_.DeleteView(view.index, view.shared);
      Refresh();
    })->setEnabled(changeable);
    menu->addAction("&Reset Sort and Grouping", this, [this, view] {
      // The user's kept header sort is forgotten first, so it is not applied over the view's own
      // sort again.
      KeepSort(view.id, {});
      manager_.ResetSortGrouping(view.index, view.shared);
    });
    menu->addAction("&Save View", this, &IssuesWindow::SaveCurrentView)->setEnabled(changeable);
    menu->addSeparator();
  }
  QAction* newView = menu->addAction(Q(tm::kNewViewCaption), this, [this] {
    manager_.EditView(-1, 0);
    Refresh();
  });
  newView->setEnabled(manager_.IsCommandEnabled(tm::kNewViewCommand));
  if (context.showViewItem) {
    QMenu* show = menu->addMenu(Q(tm::kShowViewMenuCaption));
    int at = 0;
    for (const CKXTaskManager::MenuItem& item : context.showView) {
      const int position = at++;
      show->addAction(QString::fromStdString(item.text), this, [this, position] { ShowHiddenView(position); });
    }
  }
  menu->addAction(Q(tm::kCustomizeViewsCaption), this, &IssuesWindow::CustomizeViews)
      ->setEnabled(manager_.IsCommandEnabled(tm::kCustomizeViewsCommand));
  menu->addAction(Q(tm::kDefaultViewsCaption), this, &IssuesWindow::DefaultViews);
  menu->addSeparator();
  menu->addAction("Set &Alternate Color...", this, &IssuesWindow::SetAlternateColor);
  // Gives the menu's items their keyboard accelerators through the shared menu builder.
  grid::ui::AssignAccelerators(*menu);
  return menu;
}

void IssuesWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The menu is owned here and deleted when exec returns.
  std::unique_ptr<QMenu> menu = MakeContextMenu(event->pos());
  menu->exec(event->globalPos());
}

}  // namespace window_ui

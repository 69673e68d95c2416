// The grid view's header: sorting by a click, moving columns by dragging,
// the column chooser and the widths the user gives columns.
#include <QHeaderView>
#include <QMenu>

#include "grid/sort_fields.h"
#include "grid/ui/grid_view.h"
#include "grid/ui/menu_builder.h"

namespace grid::ui {

namespace {

std::string ColumnText(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += key + ";";
  return text;
}

}  // namespace

void GridView::SetUpHeader() {
  QHeaderView* head = header();
  head->setSectionsMovable(true);
  head->setSectionsClickable(true);
  head->setSortIndicatorShown(true);
  head->setSortIndicator(-1, Qt::AscendingOrder);
  head->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(head, &QHeaderView::sectionClicked, this, &GridView::SortByColumn);
  connect(head, &QHeaderView::sectionMoved, this, &GridView::OnSectionMoved);
  connect(head, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
    if (applyingWidths_ || syncing_) return;
    if (CBrowseField* field = grid_.GetColumn(logical)) {
      // Only a resize the user makes: Qt's own stretching comes in too.
      if (header()->sectionResizeMode(logical) != QHeaderView::Interactive) return;
      userWidths_[field->GetFieldName()] = size;
      emit WidthsChangedByUser();
    }
  });
  connect(head, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    QMenu menu(this);
    FillHeaderMenu(menu);
    AssignAccelerators(menu);
    menu.exec(header()->mapToGlobal(position));
  });
}

void GridView::SortByColumn(int column) {
  CBrowseField* field = grid_.GetColumn(column);
  if (!field) return;
  const std::vector<SortField> current = ParseSortFields(grid_.GetSortFields());
  SortField first{field->GetFieldName(), false};
  for (char& c : first.key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!current.empty() && current.front().key == first.key) first.descending = !current.front().descending;
  grid_.ClearSortColumns();
  grid_.SetSortFields(SortFieldsText({first}));
  UpdateSortIndicator();
  emit SortChangedByUser();
}

void GridView::UpdateSortIndicator() {
  const std::vector<SortField> sort = ParseSortFields(grid_.GetSortFields());
  int column = -1;
  for (int c = 0; !sort.empty() && c < grid_.GetColumnCount(); ++c) {
    std::string key = grid_.GetColumn(c)->GetFieldName();
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (key == sort.front().key) column = c;
  }
  const bool blocked = header()->blockSignals(true);
  header()->setSortIndicator(column, !sort.empty() && sort.front().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  header()->blockSignals(blocked);
}

void GridView::OnSectionMoved(int, int from, int to) {
  if (syncing_ || from == to) return;
  // The grid's columns take the new order; the header shows them in it
  // again without a mapping of its own.
  syncing_ = true;
  header()->moveSection(to, from);
  syncing_ = false;
  QMetaObject::invokeMethod(this, [this, from, to] { MoveColumn(from, to); }, Qt::QueuedConnection);
}

void GridView::MoveColumn(int from, int to) {
  std::vector<std::string> keys = ParseColumnList(grid_.GetVisibleColumns());
  const int count = static_cast<int>(keys.size());
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  std::string moved = keys[static_cast<std::size_t>(from)];
  keys.erase(keys.begin() + from);
  keys.insert(keys.begin() + to, moved);
  grid_.SetVisibleColumns(ColumnText(keys));
  grid_.Refresh();
  emit ColumnsChangedByUser();
}

void GridView::ShowColumn(const std::string& key, bool show) {
  std::vector<std::string> keys = ParseColumnList(grid_.GetVisibleColumns());
  auto same = [&](const std::string& k) { return QString::fromStdString(k).compare(QString::fromStdString(key), Qt::CaseInsensitive) == 0; };
  const bool shown = std::any_of(keys.begin(), keys.end(), same);
  if (shown == show) return;
  if (show) keys.push_back(key);
  else keys.erase(std::remove_if(keys.begin(), keys.end(), same), keys.end());
  if (keys.empty()) return;  // the last column stays
  grid_.SetVisibleColumns(ColumnText(keys));
  grid_.Refresh();
  emit ColumnsChangedByUser();
}

void GridView::FillHeaderMenu(QMenu& menu) {
  const std::vector<std::string> shown = ParseColumnList(grid_.GetVisibleColumns());
  for (int i = 0; i < grid_.GetFieldCount(); ++i) {
    CBrowseField* field = grid_.GetField(i);
    if (!field || field->Has(kFieldHidden)) continue;
    const std::string key = field->GetFieldName();
    const QString caption = QString::fromStdString(field->GetCaption().empty() ? key : field->GetCaption());
    QAction* action = menu.addAction(caption);
    action->setCheckable(true);
    action->setChecked(std::any_of(shown.begin(), shown.end(), [&](const std::string& k) {
      return QString::fromStdString(k).compare(QString::fromStdString(key), Qt::CaseInsensitive) == 0;
    }));
    action->setEnabled(!(action->isChecked() && shown.size() == 1));
    connect(action, &QAction::toggled, this, [this, key](bool on) { ShowColumn(key, on); });
  }
}

void GridView::SetUserWidths(std::map<std::string, int> widths) {
  userWidths_ = std::move(widths);
  ApplyColumnWidths();
}

}  // namespace grid::ui

#include "grid/ui/grid_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include "grid/record_clipboard.h"
#include "grid/ui/cell_delegate.h"
#include "grid/ui/export_dialog.h"
#include "grid/ui/find_dialog.h"
#include "grid/data_set.h"
#include "grid/ui/grid_item_model.h"
#include "grid/ui/menu_builder.h"

namespace grid::ui {

namespace {

void WriteClipboard(const CBrowse::ClipboardContent& content) {
  auto* mime = new QMimeData;
  mime->setData(kRecordsFormat, QByteArray::fromStdString(content.records));
  mime->setData(kLineNumbersFormat, QByteArray::fromStdString(content.lineNumbers));
  mime->setText(QString::fromStdString(content.text));
  mime->setHtml(QString::fromStdString(content.html));
  QApplication::clipboard()->setMimeData(mime);
}

std::string ReadClipboard() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  return mime && mime->hasFormat(kRecordsFormat) ? mime->data(kRecordsFormat).toStdString() : std::string();
}

}  // namespace

GridView::GridView(CBrowse& grid, QWidget* parent) : QTreeView(parent), grid_(grid) {
  model_ = new GridItemModel(grid_, this);
  model_->SetPalette(palette());
  setModel(model_);
  setItemDelegate(new CellDelegate(*model_, this));
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                  QAbstractItemView::SelectedClicked);
  setAllColumnsShowFocus(false);
  setMouseTracking(true);
  setRootIsDecorated(false);
  setExpandsOnDoubleClick(false);
  header()->setStretchLastSection(true);
  SetUpHeader();
  grid_.SetClipboard(WriteClipboard, ReadClipboard);
  connect(model_, &GridItemModel::currentMoved, this, &GridView::SyncFromGrid);
  connect(model_, &GridItemModel::findRequested, this, &GridView::ShowFinder);
  clock_.start();
  hoverTimer_.setSingleShot(true);
  hoverTimer_.setTimerType(Qt::PreciseTimer);
  connect(&hoverTimer_, &QTimer::timeout, this, &GridView::HoverTimeout);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    setRootIsDecorated(grid_.IsGrouped());
    UpdateSortIndicator();
    // The widths wait for the rows to be laid out.
    QMetaObject::invokeMethod(this, &GridView::ApplyColumnWidths, Qt::QueuedConnection);
  });
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (!syncing_) grid_.SetGroupOpen(model_->GroupOf(index), true);
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (!syncing_) grid_.SetGroupOpen(model_->GroupOf(index), false);
  });
  // Widths wait for the event loop: measuring rows lays them all out first.
  QMetaObject::invokeMethod(this, &GridView::ApplyColumnWidths, Qt::QueuedConnection);
  SyncFromGrid();
  UpdateSortIndicator();
}

GridView::~GridView() { grid_.SetClipboard(nullptr, nullptr); }

void GridView::SetAlternateColor(std::optional<std::uint32_t> color) {
  model_->SetAlternateColor(color);
  viewport()->update();
}

void GridView::ApplyColumnWidths() {
  // Each column as wide as its caption and the texts of the rows in sight
  // (up to a limit); the stretching ones share what is left.
  const int charWidth = fontMetrics().averageCharWidth();
  // Qt measures up to 1,000 rows otherwise, reading each from the table.
  const int inSight = 1 + viewport()->height() / std::max(1, fontMetrics().height());
  header()->setResizeContentsPrecision(std::max(inSight, 64));
  const auto hold = grid_.HoldReads();
  applyingWidths_ = true;
  for (int c = 0; c < grid_.GetColumnCount(); ++c) {
    CBrowseField* field = grid_.GetColumn(c);
    if (auto kept = userWidths_.find(field->GetFieldName()); kept != userWidths_.end()) {
      header()->setSectionResizeMode(c, QHeaderView::Interactive);
      header()->resizeSection(c, kept->second);
      continue;
    }
    // The caption in the header's own font, with room for the sort arrow.
    int caption = header()->fontMetrics().horizontalAdvance(QString::fromStdString(field->GetCaption())) +
                  2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header()) +
                  style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header()) + 16;
    int content = sizeHintForColumn(c);
    if (content <= 0) {
      CDataSet* data = grid_.GetDataSet();
      int chars = field->GetWidth() > 0 ? field->GetWidth() : (data ? data->GetFieldWidth(field->GetFieldName()) : 10);
      content = std::clamp(chars, 6, 30) * charWidth + 12;
    }
    header()->setSectionResizeMode(c, field->Has(kFieldStretch) ? QHeaderView::Stretch : QHeaderView::Interactive);
    if (!field->Has(kFieldStretch)) header()->resizeSection(c, std::max(caption, std::min(content + 8, std::max(32, field->GetWidth()) * charWidth)));
  }
  applyingWidths_ = false;
}

void GridView::SyncFromGrid() {
  syncing_ = true;
  const auto& groups = grid_.GetGroups();
  // Expansions first: while the view's layout is pending they are only noted;
  // the first spanned heading then lays the rows out once.
  for (int g = 0; g < static_cast<int>(groups.size()); ++g) setExpanded(model_->IndexOfGroup(g), groups[g].open);
  for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
    QModelIndex group = model_->IndexOfGroup(g);
    setFirstColumnSpanned(group.row(), group.parent(), true);  // the heading spans the row
  }
  // Without a current column in the grid the cursor stays in its column.
  const int column = grid_.GetCurrentColumn() >= 0 ? grid_.GetCurrentColumn() : std::max(0, currentIndex().column());
  QModelIndex current = model_->IndexOf(grid_.GetCurrentPosition(), column);
  if (current.isValid() && current != currentIndex()) {
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  }
  // The first row in sight shows the insert row and the headings above it too.
  if (grid_.GetCurrentPosition() == kInsertRow || grid_.GetCurrentPosition() == 0) scrollToTop();
  else if (current.isValid() && !viewport()->rect().contains(visualRect(current).center())) scrollTo(current);
  syncing_ = false;
  viewport()->update();
}

int GridView::PageRows() const {
  int row = std::max(1, sizeHintForRow(0));
  return std::max(1, viewport()->height() / row - 1);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  if (syncing_ || !current.isValid()) return;
  long position = model_->PositionOf(current);
  if (position != kNoRow && position != grid_.GetCurrentPosition()) grid_.SetCurrentPosition(position);
  grid_.SetCurrentColumn(current.column());
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // A cell edited by the user is the current column (the grid may have none).
  if (trigger != NoEditTriggers && index.isValid() && !syncing_) grid_.SetCurrentColumn(index.column());
  // Typing on a select-only column opens nothing; the list is chosen with F2.
  if (trigger == AnyKeyPressed && grid_.IsFieldSelectOnly()) return false;
  // The row's own test: the rights, the host's callback, a read-only line.
  long position = model_->PositionOf(index);
  if (trigger != NoEditTriggers && position != kNoRow && !grid_.IsCellEditable(position, index.column())) return false;
  return QTreeView::edit(index, trigger, event);
}

void GridView::keyPressEvent(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool control = event->modifiers() & Qt::ControlModifier;
  auto move = [&](RowMove m) {
    grid_.MoveCurrent(m, shift, control, PageRows());
    event->accept();
  };
  switch (event->key()) {
    case Qt::Key_Up: return move(RowMove::Up);
    case Qt::Key_Down: return move(RowMove::Down);
    case Qt::Key_PageUp: return move(RowMove::PageUp);
    case Qt::Key_PageDown: return move(RowMove::PageDown);
    case Qt::Key_Home:
      if (control) return move(RowMove::Home);
      break;
    case Qt::Key_End:
      if (control) return move(RowMove::End);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      // What they do is the grid's (and its derived grids') to decide.
      if (grid_.OnKeyDown(event->key() == Qt::Key_Escape ? GridKey::Escape : GridKey::Enter,
                          state() == EditingState)) {
        viewport()->update();
        event->accept();
        return;
      }
      break;
    case Qt::Key_Delete:
      if (!shift && !control) {
        RunCommand(ID_EDIT_DELETE_LINE);
        event->accept();
        return;
      }
      break;
    default: break;
  }
  if (control) {
    unsigned id = 0;
    switch (event->key()) {
      case Qt::Key_A: id = ID_EDIT_SELECT_ALL; break;
      case Qt::Key_C: id = ID_EDIT_COPY; break;
      case Qt::Key_X: id = ID_EDIT_CUT; break;
      case Qt::Key_V: id = ID_EDIT_PASTE; break;
      case Qt::Key_F: id = ID_EDIT_FIND; break;
      default: break;
    }
    if (id) {
      if (grid_.UpdateCommand(id).enabled) RunCommand(id);
      event->accept();
      return;
    }
  }
  QTreeView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
  QModelIndex index = indexAt(event->position().toPoint());
  long position = model_->PositionOf(index);
  if (index.isValid() && position != kNoRow && event->button() == Qt::LeftButton) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // A click on the current cell of a selected row edits it (Qt's
    // SelectedClicked); the grid's own selection decides which that is.
    grid_.ClickRow(position, shift, control);
    grid_.SetCurrentColumn(index.column());
  } else if (index.isValid() && position != kNoRow && event->button() == Qt::RightButton &&
             !grid_.IsSelected(position)) {
    grid_.ClickRow(position, false, false);
  }
  QTreeView::mousePressEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
  QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.data(LinkRole).toBool())
    grid_.LinkClicked(model_->PositionOf(index), index.column());
  QTreeView::mouseReleaseEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  QModelIndex index = indexAt(event->position().toPoint());
  int group = model_->GroupOf(index);
  if (group >= 0) {
    setExpanded(index, !isExpanded(index));
    return;
  }
  if (index.isValid() && index.data(Qt::CheckStateRole).isValid()) return QTreeView::mouseDoubleClickEvent(event);
  if (index.isValid()) grid_.OnEditto();
  event->accept();
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
  QModelIndex index = indexAt(event->position().toPoint());
  viewport()->setCursor(index.data(HandCursorRole).toBool() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  HoverOver(index);
  QTreeView::mouseMoveEvent(event);
}

void GridView::leaveEvent(QEvent* event) {
  EndHover();
  QTreeView::leaveEvent(event);
}

bool GridView::viewportEvent(QEvent* event) {
  // Qt's own tooltip (its delay, the model's ToolTipRole) is not used.
  if (event->type() == QEvent::ToolTip) return true;
  // A paint reads every cell in sight, several times each.
  const auto hold = event->type() == QEvent::Paint ? grid_.HoldReads() : nullptr;
  return QTreeView::viewportEvent(event);
}

void GridView::HoverOver(const QModelIndex& index) {
  if (index == hoverIndex_ && hoverIndex_.isValid()) return;
  EndHover();
  if (!index.isValid()) return;
  hoverIndex_ = index;
  grid_.HoverAt(model_->PositionOf(index), index.column(), static_cast<long>(clock_.elapsed()));
  hoverTimer_.start(static_cast<int>(kHoverDelayMs));
}

void GridView::HoverTimeout() {
  if (!hoverIndex_.isValid()) return;
  const QModelIndex index = hoverIndex_;
  auto text = grid_.HoverAt(model_->PositionOf(index), index.column(), static_cast<long>(clock_.elapsed()));
  if (!text) return;
  hoverText_ = QString::fromStdString(*text);
  // Over the cell shrunk by 2 pixels on each side; it closes when the mouse leaves that.
  const QRect cell = visualRect(index).adjusted(2, 2, -2, -2);
  QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), hoverText_, viewport(), cell);
}

void GridView::EndHover() {
  hoverTimer_.stop();
  hoverIndex_ = QPersistentModelIndex();
  grid_.HoverEnded();
  if (!hoverText_.isEmpty()) QToolTip::hideText();
  hoverText_.clear();
}

FindDialog* GridView::Finder() const { return finder_.data(); }

void GridView::ShowFinder() {
  if (!finder_) {
    finder_ = new FindDialog(grid_, this);
    finder_->setAttribute(Qt::WA_DeleteOnClose);
  }
  finder_->show();
  finder_->raise();
  finder_->activateWindow();
  finder_->TextEdit().setFocus();
}

void GridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QTreeView::drawRow(painter, option, index);
  const QString prompt = index.siblingAtColumn(0).data(InsertPromptRole).toString();
  if (prompt.isEmpty()) return;
  if (state() == EditingState && model_->PositionOf(currentIndex()) == kInsertRow) return;
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  QRect text = option.rect;
  text.setLeft(visualRect(index.siblingAtColumn(0)).left() + margin);
  text.setRight(viewport()->width() - margin);
  QFont font = option.font;
  font.setItalic(true);
  painter->save();
  painter->setFont(font);
  painter->setPen(palette().color(QPalette::PlaceholderText));
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(prompt, Qt::ElideRight, text.width()));
  painter->restore();
}

void GridView::FillContextMenu(QMenu& menu) {
  Menu items;
  grid_.AddBodyMenuItems(items, 0);
  FillMenu(menu, items, [this](unsigned id) { return grid_.UpdateCommand(id); },
           [this](unsigned id) { RunCommand(id); });
  AssignAccelerators(menu);
}

void GridView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) {
    model_->SetPalette(palette());
    viewport()->update();
  }
  QTreeView::changeEvent(event);
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  FillContextMenu(menu);
  menu.exec(event->globalPos());
}

void GridView::RunCommand(unsigned id) {
  if (id == ID_EXPORT_CSV || id == ID_EXPORT_EXCEL) {
    Export(id == ID_EXPORT_EXCEL);
    return;
  }
  emit CommandAboutToRun(id);
  grid_.ExecuteCommand(id);
  emit CommandRan(id);
}

void GridView::Export(bool workbook) { ExportWithDialog(grid_, this, workbook); }

}  // namespace grid::ui

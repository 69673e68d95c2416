#include "app/review/temporary_tab.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/search_text.h"

namespace app::review {
namespace {

// Paints a cell with its highlighted spans on a marker-yellow ground.
class HighlightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QVariantList spans = index.data(kHighlightRole).toList();
    if (spans.isEmpty()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    QString html;
    int at = 0;
    for (const QVariant& span : spans) {
      const QPoint s = span.toPoint();
      html += text.mid(at, s.x() - at).toHtmlEscaped();
      html += "<span style=\"background-color:#ffe066\">" + text.mid(s.x(), s.y()).toHtmlEscaped() + "</span>";
      at = s.x() + s.y();
    }
    html += text.mid(at).toHtmlEscaped();
    QTextDocument document;
    document.setDefaultFont(item.font);
    document.setDocumentMargin(0);
    document.setHtml(html);
    const QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    painter->save();
    painter->translate(rect.left() + 2, rect.top() + (rect.height() - document.size().height()) / 2);
    QAbstractTextDocumentLayout::PaintContext context;
    if (item.state & QStyle::State_Selected)
      context.palette.setColor(QPalette::Text, item.palette.color(QPalette::HighlightedText));
    document.documentLayout()->draw(painter, context);
    painter->restore();
  }
};

// The spans of `text` (UTF-8 byte offsets from MatchingSpans) in characters.
QVariantList CharacterSpans(const std::string& text, const std::vector<std::string>& words) {
  QVariantList spans;
  for (const auto& [begin, end] : MatchingSpans(text, words)) {
    const int from = QString::fromUtf8(text.data(), static_cast<qsizetype>(begin)).size();
    const int length = QString::fromUtf8(text.data() + begin, static_cast<qsizetype>(end - begin)).size();
    spans << QPoint(from, length);
  }
  return spans;
}

}  // namespace

TemporaryTab::TemporaryTab(QWidget* parent)
    : QWidget(parent), bar_(new QTabBar(this)), note_(new QLabel(this)), table_(new QTableView(this)),
      model_(new QStandardItemModel(this)) {
  setObjectName("temporaryTab");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  bar_->setObjectName("temporaryTabBar");
  bar_->setDocumentMode(true);
  bar_->setExpanding(false);
  bar_->setTabsClosable(true);
  bar_->addTab(QString());
  connect(bar_, &QTabBar::tabCloseRequested, this, [this] { emit Closed(); });
  note_->setObjectName("temporaryTabNote");
  note_->setContentsMargins(6, 2, 6, 2);
  table_->setObjectName("temporaryTabRows");
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setItemDelegate(new HighlightDelegate(table_));
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(bar_);
  layout->addWidget(note_);
  layout->addWidget(table_, 1);
}

QString TemporaryTab::Caption() const { return bar_->tabText(0); }

QWidget* TemporaryTab::CloseButton() const {
  QWidget* button = bar_->tabButton(0, QTabBar::RightSide);
  return button ? button : bar_->tabButton(0, QTabBar::LeftSide);
}

void TemporaryTab::Show(const QString& caption, const IssueListing& listing, const std::vector<std::string>& highlight,
                        const QString& note) {
  bar_->setTabText(0, caption);
  bar_->setTabToolTip(0, "A temporary tab: close it to see the view again");
  note_->setText(note);
  model_->clear();
  QStringList titles;
  for (const std::string& title : listing.titles) titles << QString::fromStdString(title);
  model_->setColumnCount(static_cast<int>(titles.size()));
  model_->setHorizontalHeaderLabels(titles);
  for (const auto& cells : listing.rows) {
    QList<QStandardItem*> items;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      auto* item = new QStandardItem(QString::fromStdString(cells[c].text));
      if (listing.keys[c] == "subject" && !highlight.empty()) {
        const QVariantList spans = CharacterSpans(cells[c].text, highlight);
        if (!spans.isEmpty()) item->setData(spans, kHighlightRole);
      }
      items << item;
    }
    model_->appendRow(items);
  }
  table_->resizeColumnsToContents();
  for (int c = 0; c < model_->columnCount(); ++c)
    table_->setColumnWidth(c, std::min(table_->columnWidth(c), 320));
}

}  // namespace app::review

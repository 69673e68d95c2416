#include "grid/ui/icons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace grid::ui {

namespace {

std::function<QIcon(int)>& Provider() {
  static std::function<QIcon(int)> provider;
  return provider;
}

// A small arrow or exclamation mark, drawn once: the grid's priority icons.
QIcon Drawn(int id) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  if (id == 1005) {  // low: a blue arrow down
    painter.setBrush(QColor(0x31, 0x6a, 0xc5));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({QPoint(4, 4), QPoint(12, 4), QPoint(8, 13)}));
  } else if (id == 1008 || id == 1019) {  // high, and the priority header: a red "!"
    painter.setPen(QPen(QColor(0xd0, 0x20, 0x20), 3));
    painter.drawLine(8, 2, 8, 10);
    painter.drawPoint(8, 14);
  }
  return QIcon(pixmap);
}

}  // namespace

QIcon IconById(int id) {
  if (id == 0) return {};
  if (Provider()) {
    QIcon icon = Provider()(id);
    if (!icon.isNull()) return icon;
  }
  static QHash<int, QIcon> cache;
  auto it = cache.find(id);
  if (it == cache.end()) it = cache.insert(id, Drawn(id));
  return *it;
}

void SetIconProvider(std::function<QIcon(int)> provider) { Provider() = std::move(provider); }

}  // namespace grid::ui

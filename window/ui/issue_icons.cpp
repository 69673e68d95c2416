#include "window/ui/issue_icons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include "grid/ui/icons.h"

namespace window_ui {

QIcon IssueIcon(int id) {
  if (id != kLowPriorityIcon && id != kHighPriorityIcon && id != kPriorityHeaderIcon) return {};
  static QHash<int, QIcon> cache;
  auto it = cache.find(id);
  if (it != cache.end()) return *it;
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  if (id == kLowPriorityIcon) {  // a blue arrow down
    painter.setBrush(QColor(0x31, 0x6a, 0xc5));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({QPoint(4, 4), QPoint(12, 4), QPoint(8, 13)}));
  } else {  // a red "!"
    painter.setPen(QPen(QColor(0xd0, 0x20, 0x20), 3));
    painter.drawLine(8, 2, 8, 10);
    painter.drawPoint(8, 14);
  }
  painter.end();
  return *cache.insert(id, QIcon(pixmap));
}

void InstallIssueIcons() { grid::ui::SetIconProvider(&IssueIcon); }

}  // namespace window_ui

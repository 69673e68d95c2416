#include "grid/ui/icons.h"

#include <QHash>
#include <QPixmap>

namespace grid::ui {

namespace {

std::function<QIcon(int)>& Provider() {
  static std::function<QIcon(int)> provider;
  return provider;
}

// A blank 16x16 image: the icon of an id that no one has handed in.
QIcon Drawn(int) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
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

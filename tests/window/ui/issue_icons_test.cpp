// The issue icons as the grid shows them once the issue side has handed them in.
#include "window/ui/issue_icons.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <vector>

#include "grid/ui/icons.h"

namespace {

// The document kinds' icons (ids 2101 to 2107) are drawn, each its own.
// With PAPYREL_SCREENSHOT_DIR set they are also written there side by side.
TEST(GridIcons, EachDocumentKindHasItsOwnIcon) {
  window_ui::InstallIssueIcons();
  std::vector<QImage> icons;
  for (int id = 2101; id <= 2107; ++id) {
    QIcon icon = grid::ui::IconById(id);
    ASSERT_FALSE(icon.isNull()) << id;
    icons.push_back(icon.pixmap(16, 16).toImage());
  }
  for (std::size_t a = 0; a < icons.size(); ++a)
    for (std::size_t b = a + 1; b < icons.size(); ++b) EXPECT_NE(icons[a], icons[b]) << a << " " << b;
  const QByteArray folder = qgetenv("PAPYREL_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QImage strip(24 * static_cast<int>(icons.size()), 24, QImage::Format_ARGB32);
  strip.fill(Qt::white);
  QPainter painter(&strip);
  for (std::size_t i = 0; i < icons.size(); ++i) painter.drawImage(static_cast<int>(i) * 24 + 4, 4, icons[i]);
  painter.end();
  strip.scaled(strip.size() * 4).save(QString::fromUtf8(folder) + "/document-icons.png");
}

}  // namespace

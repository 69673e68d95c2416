/*
 * Draws the grid's issue icons in code and hands them to the grid through InstallIssueIcons.
 * IssueIcon is the provider. Document-column ids from the first document icon up to Document are
 * painted by DrawnDocument, and the three priority ids are painted inline. Both kinds are cached
 * per id in one static hash, and any other id yields an empty icon. DrawPage and DrawLines are the
 * shared strokes the document shapes build on.
 */
#include "window/ui/issue_icons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include "grid/ui/icons.h"
#include "window/task_document_field_icons.h"

namespace window_ui {

namespace {

// The document kinds of the document column (CKXDocumentHierarchyField's ids,
// 2101 to 2107, in the order of DocumentIcon): a page, drawn plain, dashed,
// turned landscape, or marked as a link, an image, a mail or an embedded file.
constexpr int kFirstDocumentIcon = CKXDocumentHierarchyField::kFirstIconId;
// Document is taken as the highest kind; ids past it fall through to the priority check.
constexpr int kLastDocumentIcon = kFirstDocumentIcon + static_cast<int>(DocumentIcon::Document);
enum DocumentIconId {
  kPlaceholder = kFirstDocumentIcon + static_cast<int>(DocumentIcon::Placeholder),
  kMail = kFirstDocumentIcon + static_cast<int>(DocumentIcon::MailItem),
  kLinkedImage = kFirstDocumentIcon + static_cast<int>(DocumentIcon::LinkedImage),
  kLinkedFile = kFirstDocumentIcon + static_cast<int>(DocumentIcon::LinkedFile),
  kEmbedded = kFirstDocumentIcon + static_cast<int>(DocumentIcon::EmbeddedFile),
  kLandscape = kFirstDocumentIcon + static_cast<int>(DocumentIcon::Landscape),
  kDocument = kFirstDocumentIcon + static_cast<int>(DocumentIcon::Document),
};

// Outlines r with its top-right corner cut off by fold pixels, then draws the crease. Example:
// portrait (2, 0, 11, 15) has right 12, so the cut runs from (8, 0) to (12, 4). A dashed page is
// left unfilled.
void DrawPage(QPainter& p, QRect r, bool dashed) {
  QPen pen(QColor(0x70, 0x70, 0x70), 1, dashed ? Qt::DashLine : Qt::SolidLine);
  p.setPen(pen);
  p.setBrush(dashed ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
  const int fold = 4;
  p.drawPolygon(QPolygon({r.topLeft(), QPoint(r.right() - fold, r.top()), QPoint(r.right(), r.top() + fold),
                          r.bottomRight(), r.bottomLeft()}));
  p.drawPolyline(QPolygon({QPoint(r.right() - fold, r.top()), QPoint(r.right() - fold, r.top() + fold),
                           QPoint(r.right(), r.top() + fold)}));
}

void DrawLines(QPainter& p, QRect r) {
  p.setPen(QColor(0x9a, 0xb0, 0xcc));
  // Rule lines run every 2 pixels starting 5 below the top. For portrait (top 0, bottom 14) they
  // fall at y 5, 7, 9 and 11, from x 4 to 9.
  for (int y = r.top() + 5; y < r.bottom() - 1; y += 2) p.drawLine(r.left() + 2, y, r.right() - 3, y);
}

QIcon DrawnDocument(int id) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QRect portrait(2, 0, 11, 15), landscape(0, 2, 15, 11);
  switch (id) {
    case kPlaceholder: DrawPage(p, portrait, true); break;
    case kMail:
      p.setPen(QColor(0x80, 0x66, 0x20));
      p.setBrush(QColor(0xff, 0xe8, 0x9c));
      p.drawRect(0, 3, 15, 10);
      p.drawPolyline(QPolygon({QPoint(0, 3), QPoint(7, 9), QPoint(15, 3)}));
      break;
    case kLinkedImage:
      DrawPage(p, portrait, false);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x3c, 0x9a, 0x3c));
      p.drawPolygon(QPolygon({QPoint(3, 13), QPoint(6, 8), QPoint(9, 11), QPoint(11, 9), QPoint(12, 13)}));
      p.setBrush(QColor(0xf0, 0xb0, 0x20));
      p.drawEllipse(QPoint(9, 5), 1, 1);
      break;
    case kLinkedFile:
      DrawPage(p, portrait, false);
      DrawLines(p, portrait);
      break;
    case kEmbedded:
      DrawPage(p, portrait, false);
      DrawLines(p, portrait);
      p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRect(0, 6, 4, 9), 2, 2);  // a clip on the left edge
      break;
    case kLandscape:
      DrawPage(p, landscape, false);
      DrawLines(p, landscape);
      break;
    // kDocument, and any other id that reaches this switch, gets the plain lined page.
    default:
      DrawPage(p, portrait, false);
      DrawLines(p, portrait);
      break;
  }
  // The white square first clears the page corner so the arrow stands out on any fill.
  if (id == kLinkedFile || id == kLinkedImage) {  // the link arrow in the corner
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(0, 9, 7, 7);
    p.setPen(QPen(QColor(0x20, 0x50, 0xb0), 1.5));
    p.drawLine(1, 15, 6, 10);
    p.drawLine(6, 10, 3, 10);
    p.drawLine(6, 10, 6, 13);
  }
  return QIcon(pixmap);
}

}  // namespace

QIcon IssueIcon(int id) {
  static QHash<int, QIcon> cache;
  if (id >= kFirstDocumentIcon && id <= kLastDocumentIcon) {
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.insert(id, DrawnDocument(id));
    return *it;
  }
  // Anything else, including ids past the document range, gets a null icon that is not cached.
  if (id != kLowPriorityIcon && id != kHighPriorityIcon && id != kPriorityHeaderIcon) return {};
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
  // Painting is finished before the pixmap is copied into the icon.
  painter.end();
  return *cache.insert(id, QIcon(pixmap));
}

// Registers IssueIcon as the grid's icon source; the cache fills only as ids are asked for.
void InstallIssueIcons() { grid::ui::SetIconProvider(&IssueIcon); }

}  // namespace window_ui

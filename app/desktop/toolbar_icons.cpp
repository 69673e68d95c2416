#include "app/desktop/toolbar_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace app::desktop {

namespace {

// Draws at whatever size and scale is asked, in the palette of the moment.
class DrawnIcon : public QIconEngine {
 public:
  explicit DrawnIcon(ToolbarIconKind kind) : kind_(kind) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const QPalette palette = QApplication::palette();
    QColor ink = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / 16.0, rect.height() / 16.0);
    QPen pen(ink, 1.2);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    const bool off = mode == QIcon::Disabled;
    switch (kind_) {
      case ToolbarIconKind::NewIssue: {
        // A page with a folded corner and a plus.
        QPainterPath page;
        page.moveTo(3, 1.5);
        page.lineTo(9.5, 1.5);
        page.lineTo(13, 5);
        page.lineTo(13, 14.5);
        page.lineTo(3, 14.5);
        page.closeSubpath();
        painter->setBrush(palette.color(QPalette::Base));
        painter->drawPath(page);
        painter->drawLine(QPointF(9.5, 1.5), QPointF(9.5, 5));
        painter->drawLine(QPointF(9.5, 5), QPointF(13, 5));
        QPen plus(off ? ink : QColor(0x2e, 0x9e, 0x44), 2.0);
        painter->setPen(plus);
        painter->drawLine(QPointF(8, 7.5), QPointF(8, 12.5));
        painter->drawLine(QPointF(5.5, 10), QPointF(10.5, 10));
        break;
      }
      case ToolbarIconKind::DefaultViews: {
        // Two tabs over a sheet, and an arrow going back round.
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(1.5, 5.5, 13, 9));
        painter->drawRect(QRectF(1.5, 2.5, 5, 3));
        painter->drawRect(QRectF(6.5, 2.5, 5, 3));
        QPen arrow(off ? ink : QColor(0x35, 0x84, 0xe4), 1.5);
        painter->setPen(arrow);
        painter->drawArc(QRectF(4.5, 7, 7, 6), 30 * 16, 270 * 16);
        painter->setBrush(arrow.color());
        QPolygonF head({QPointF(11.8, 6.6), QPointF(12.6, 10), QPointF(9.4, 8.6)});
        painter->drawPolygon(head);
        break;
      }
      case ToolbarIconKind::AlternateColor: {
        // Rows of a table, every other one coloured.
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(1.5, 2.5, 13, 11));
        for (int row = 0; row < 2; ++row) {
          const QRectF band(2, 5 + row * 4.5, 12, 2.3);
          painter->fillRect(band, off ? ink : QColor(0xf6, 0xd3, 0x2d));
        }
        break;
      }
    }
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap image(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return image;
  }

  QIconEngine* clone() const override { return new DrawnIcon(kind_); }

 private:
  ToolbarIconKind kind_;
};

}  // namespace

QIcon ToolbarIcon(ToolbarIconKind kind) { return QIcon(new DrawnIcon(kind)); }

}  // namespace app::desktop

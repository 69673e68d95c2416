/*
 * Builds a tooltip-coloured frame over the anchor's window with an optional icon, a bold title, a
 * close button and a wrapping text, then places it below the anchor and shows it. Launch is the
 * only way to create one. The balloon closes on a click or key inside it, on its close button,
 * and, through an application-wide event filter, on a click or key anywhere else; it deletes
 * itself when closed.
 */
#include "host/ui/balloon.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "host/host_services.h"

namespace host::ui {

namespace {

// Only the MB_ICONMASK bits count; any icon other than stop, question or exclamation shows the
// information icon.
QStyle::StandardPixmap IconFor(unsigned icon) {
  switch (icon & MB_ICONMASK) {
    case MB_ICONSTOP: return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

}  // namespace

// Parented to the anchor's top-level window, so it is deleted with that window; a null anchor
// gives a balloon with no parent.
Balloon::Balloon(QWidget* anchor, const QString& title, const QString& text, unsigned icon)
    : QFrame(anchor ? anchor->window() : nullptr, Qt::ToolTip | Qt::FramelessWindowHint), anchor_(anchor) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("balloon");
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  setPalette(QToolTip_palette());
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(8, 6, 6, 8);
  // Without icon bits column 0 stays empty, and the title still sits in column 1.
  if ((icon & MB_ICONMASK) != 0) {
    auto* iconLabel = new QLabel(this);
    int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    iconLabel->setPixmap(style()->standardIcon(IconFor(icon)).pixmap(size, size));
    layout->addWidget(iconLabel, 0, 0, Qt::AlignTop);
  }
  title_ = new QLabel(title, this);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  layout->addWidget(title_, 0, 1);
  auto* close = new QToolButton(this);
  close->setObjectName("balloonClose");
  close->setAutoRaise(true);
  close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  connect(close, &QToolButton::clicked, this, &QWidget::close);
  layout->addWidget(close, 0, 2, Qt::AlignTop);
  text_ = new QLabel(text, this);
  text_->setWordWrap(true);
  text_->setMaximumWidth(360);
  layout->addWidget(text_, 1, 1, 1, 2);
  // Filtering the whole application is what lets presses outside the balloon close it; see
  // eventFilter.
  qApp->installEventFilter(this);
}

// Window and text colours are taken from the tooltip roles, so the auto-filled background looks
// like a tooltip.
QPalette Balloon::QToolTip_palette() const {
  QPalette palette = QApplication::palette("QToolTip");
  palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
  palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
  return palette;
}

// The caller must not delete the returned pointer, since the balloon deletes itself on close.
Balloon* Balloon::Launch(QWidget* anchor, const QString& title, const QString& text, unsigned icon) {
  auto* balloon = new Balloon(anchor, title, text, icon);
  balloon->adjustSize();
  balloon->PlaceAt(anchor);
  balloon->show();
  return balloon;
}

void Balloon::PlaceAt(QWidget* anchor) {
  if (!anchor) return;
  // The top-left corner sits a quarter of the anchor's width in, on its bottom edge; a 200x30
  // anchor gives local (50, 30), mapped to the screen.
  QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 4, anchor->height()));
  move(below);
}

QString Balloon::Title() const { return title_->text(); }
QString Balloon::Text() const { return text_->text(); }

void Balloon::mousePressEvent(QMouseEvent*) { close(); }
void Balloon::keyPressEvent(QKeyEvent*) { close(); }

bool Balloon::eventFilter(QObject* watched, QEvent* event) {
  // Any key or click elsewhere in the application closes the balloon too, as
  // the user has moved on; the event still goes where it was sent.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) && watched != this &&
      !(watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched)))) {
    // Presses on the balloon or its children, such as the close button, are left to the balloon's
    // own handlers.
    close();
  }
  return false;
}

// Looks in the active modal widget first, else in the active window, and returns the first
// descendant whose controlId matches.
QWidget* FindControl(int controlId) {
  QWidget* window = QApplication::activeModalWidget();
  if (!window) window = QApplication::activeWindow();
  if (!window) return nullptr;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    QVariant id = child->property("controlId");
    if (id.isValid() && id.toInt() == controlId) return child;
  }
  return nullptr;
}

}  // namespace host::ui

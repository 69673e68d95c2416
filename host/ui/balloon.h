#pragma once
// A balloon: a small frameless window with an icon, a bold title, a text and a
// close button, anchored below a control and pointing at it. A click anywhere
// in it, a key press or the close button closes it; so does the anchor's window
// losing focus. It deletes itself when closed.

#include <QFrame>
#include <QPointer>

class QLabel;

namespace host::ui {

class Balloon : public QFrame {
  Q_OBJECT
 public:
  // `icon` is 0 or one of host::MB_ICON*. The balloon is shown at once.
  static Balloon* Launch(QWidget* anchor, const QString& title, const QString& text, unsigned icon);

  QString Title() const;
  QString Text() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Balloon(QWidget* anchor, const QString& title, const QString& text, unsigned icon);
  void PlaceAt(QWidget* anchor);
  QPalette QToolTip_palette() const;

  QLabel* title_;
  QLabel* text_;
  QPointer<QWidget> anchor_;
};

// The widget of the active window whose "controlId" property is `controlId`;
// null when there is none. Qt views of the module's dialogs set that property
// on each widget they bind to a control id.
QWidget* FindControl(int controlId);

}  // namespace host::ui

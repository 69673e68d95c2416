/*
 * Turns the MB_* type bits into a QMessageBox's icon, buttons, default button and escape button,
 * and maps the button that ended it back to an ID* value. MakeMessageBox and AnswerOf must get the
 * same type, since both derive the button set from it.
 */
#include "host/ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include "host/host_services.h"

namespace host::ui {

namespace {

QMessageBox::Icon IconOf(unsigned type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

struct ButtonSet {
  QMessageBox::StandardButton buttons[3];
  int count;
};

// Any button bits other than OK-Cancel, Yes-No-Cancel or Yes-No fall back to a lone OK.
ButtonSet ButtonsOf(unsigned type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, QMessageBox::Cancel}, 2};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, 3};
    case MB_YESNO: return {{QMessageBox::Yes, QMessageBox::No}, 2};
    default: return {{QMessageBox::Ok}, 1};
  }
}

// Cancel and any button not listed map to IDCANCEL.
int IdOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
  }
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const std::string& text, unsigned type,
                                            const std::string& caption) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setIcon(IconOf(type));
  box->setWindowTitle(caption.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(caption));
  box->setText(QString::fromStdString(text));
  ButtonSet set = ButtonsOf(type);
  // The default-button bits shifted down give a position in the set; a position past its end, such
  // as the third button of Yes-No, falls back to the first.
  int defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
  if (defaultIndex >= set.count) defaultIndex = 0;
  for (int i = 0; i < set.count; ++i) {
    QPushButton* button = box->addButton(set.buttons[i]);
    if (i == defaultIndex) box->setDefaultButton(button);
  }
  // Escape answers Cancel where the set has it, else the last button (No, OK).
  box->setEscapeButton(box->button(set.buttons[set.count - 1]));
  return box;
}

int AnswerOf(const QMessageBox& box, unsigned type) {
  QAbstractButton* clicked = box.clickedButton();
  // Without a clicked button the answer is that of the last button, the one made the escape
  // button.
  if (!clicked) {
    ButtonSet set = ButtonsOf(type);
    return IdOf(set.buttons[set.count - 1]);
  }
  return IdOf(box.standardButton(clicked));
}

}  // namespace host::ui

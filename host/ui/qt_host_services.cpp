/*
 * Carries out host requests with Qt dialogs parented to the active modal widget or, when there is
 * none, the active window. Analytics and shell requests are handed to a console host member.
 * Colours pass in and out as 0xRRGGBB integers.
 */
#include "host/ui/qt_host_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "host/ui/balloon.h"
#include "host/ui/message_box.h"

namespace host::ui {

int QtHostServices::MessageBox(const std::string& text, unsigned type, const std::string& caption) {
  QWidget* parent = QApplication::activeModalWidget();
  // The parent may still be null when no window is active, and the box then has no owner.
  if (!parent) parent = QApplication::activeWindow();
  auto box = MakeMessageBox(parent, text, type, caption);
  box->exec();
  // The answer is read from the box after exec() returns, using the same type flags that built it.
  return AnswerOf(*box, type);
}

void QtHostServices::Balloon(const std::string& caption, const std::string& text, int controlId, unsigned icon) {
  QWidget* anchor = FindControl(controlId);
  // A control that is not found still gets its balloon, launched with a null anchor.
  if (anchor) anchor->setFocus();
  host::ui::Balloon::Launch(anchor, QString::fromStdString(caption), QString::fromStdString(text), icon);
}

void QtHostServices::AnalyticsEvent(const std::string& name, const Json::Value& payload) {
  console_.AnalyticsEvent(name, payload);
}

bool QtHostServices::ShellExecute(const std::string& operation, const std::string& target) {
  // The console host's rules (only "open", no shell, no option-like targets)
  // hold here too: it starts the desktop's opener directly.
  return console_.ShellExecute(operation, target);
}

std::optional<std::uint32_t> QtHostServices::ChooseColor(std::uint32_t initial) {
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  // The mask drops the top byte, so only 0xRRGGBB counts: 0x123456 opens with red 0x12, green 0x34
  // and blue 0x56.
  QColor color = QColorDialog::getColor(QColor::fromRgb(initial & 0xFFFFFF), parent);
  // The dialog returns an invalid colour when cancelled, and that becomes nullopt.
  if (!color.isValid()) return std::nullopt;
  return (static_cast<std::uint32_t>(color.red()) << 16) | (static_cast<std::uint32_t>(color.green()) << 8) |
         static_cast<std::uint32_t>(color.blue());
}

void QtHostServices::ShowHelp(const HelpTopic& topic) {
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Information, "Papyrel Help", QString::fromStdString(topic.title), QMessageBox::Ok,
                  parent);
  box.setObjectName("helpTopic");
  box.setInformativeText(QString::fromStdString(topic.text));
  box.exec();
}

}  // namespace host::ui

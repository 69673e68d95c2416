#pragma once
// Small helpers shared by the view dialogs' widgets.

#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

namespace custom_ui {

inline QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string S(const QString& text) { return text.toStdString(); }

// Names a widget by its control id (the "controlId" property the host's
// balloons and the tests look for).
inline void Bind(QWidget* widget, int id) { widget->setProperty("controlId", id); }

// The widget of `parent` bound to a control id, or null.
template <typename Widget = QWidget>
Widget* FindControl(const QWidget& parent, int id) {
  for (Widget* widget : parent.findChildren<Widget*>()) {
    if (widget->property("controlId").toInt() == id) return widget;
  }
  return nullptr;
}

}  // namespace custom_ui

#pragma once
// Customize Types on screen: the Issue Types dialog (custom/ui) over the
// client file's session, with the type layout sheet (edit/ui) behind each
// type editor's Layout button.

#include <QPointer>
#include <QWidget>

#include "window/type_dialog_runner.h"

namespace window_ui {

class QtTypesDialogRunner : public IssueTypesDialogRunner {
 public:
  explicit QtTypesDialogRunner(QWidget* parent) : parent_(parent) {}
  bool Run(CODE4* session, const std::string& country) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace window_ui

#pragma once
// The issue editor's Qt view: real widgets laid out like template 30031,
// each bound to its control id (the "controlId" property, which the host's
// balloons look for), user actions forwarded to the model's handlers, and the
// widgets redrawn from the model. Hidden sections leave no gap: each section
// is a row of the dialog's layouts, and the description and resolution share
// the height that is left.

#include <map>
#include <memory>

#include <QDialog>

#include "edit/task_edit.h"

class QAction;
class QTabWidget;
namespace history_ui { class IssueHistoryView; }
class QLabel;
class QLineEdit;
class QTextEdit;
class QToolBar;

namespace edit_ui {

class TaskEditDialog : public QDialog, public TaskEditView {
  Q_OBJECT
 public:
  // The dialog drives `model` (not owned). Call model.OnInitDialog() after
  // constructing the dialog, so that the first issue is drawn.
  explicit TaskEditDialog(CKXTaskEdit& model, QWidget* parent = nullptr);
  ~TaskEditDialog() override;

  // The widget bound to a control id; null for none.
  QWidget* ControlWidget(int id) const;

  // TaskEditView
  void Refresh() override;
  void Relayout() override;
  void ShowDetails() override;
  void EndDialog(int result) override;

  // The Details box as ShowDetails shows it (for tests and the picture).
  std::unique_ptr<QDialog> MakeDetailsBox();

 protected:
  void reject() override;  // Esc and the close box: the model's Cancel
  void showEvent(QShowEvent* event) override;  // the focus the model chose
  void changeEvent(QEvent* event) override;     // activated: the stored issue, when it changed
  bool eventFilter(QObject* watched, QEvent* event) override;  // links in the text boxes

 private:
  void Build();
  QToolBar* BuildToolBar();
  void Bind(int id, QWidget* widget);
  void Connect();
  void RefreshList(int id);
  void MarkLinks(QTextEdit* edit);
  // Cancel and Escape over changes ask "Save changes to issue N?": true when
  // the editor may close without saving (Discard, or nothing changed).
  bool MayCancel();

  CKXTaskEdit* model_;
  std::map<int, QWidget*> widgets_;
  std::map<int, QAction*> toolActions_;  // the navigation and Details buttons
  bool updating_ = false;
  bool ended_ = false;
  int focusApplied_ = -1;  // the model's last focus request that was carried out
  QTabWidget* pages_ = nullptr;                      // the issue, its history
  history_ui::IssueHistoryView* history_ = nullptr;  // read again each time its page is shown
};

}  // namespace edit_ui

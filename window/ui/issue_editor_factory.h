#pragma once
// The issue editors the Issues window opens: each is the issue editor's model
// (CKXTaskEdit) with its dialog, registered with the task manager; the
// editor tells the manager when it moved to another issue or closed.

#include <QPointer>
#include <memory>

#include "edit/task_edit_owner.h"
#include "edit/ui/task_edit_dialog.h"
#include "window/task_editor.h"

class CKXTaskEdit;
class QWidget;

namespace window_ui {

class IssueEditor : public TaskEditor, public TaskEditOwner {
 public:
  IssueEditor(CKXTaskManager& manager, const TaskEditorRequest& request, QWidget* parent);
  ~IssueEditor() override;
  // False when the editor could not open (no host frame).
  bool Opened() const { return opened_; }
  edit_ui::TaskEditDialog* Dialog() const { return dialog_; }

  // TaskEditor
  void SetNewIssueId(const std::string& kxguid) override;
  int DoModal() override;
  void SetOpenIssueProperties(IssueChangedCallback changed, void* context, int option,
                              const std::vector<std::string>& issueIds, int position) override;
  void Focus() override;
  void OffsetAndShow(int dx, int dy) override;
  void PostCancel() override;
  void Close() override;
  bool IsWindow() const override;
  std::string GetCurRefNo() const override;

  // TaskEditOwner
  void HandleOnNewTask(const std::string& issueId, bool typesBecameMultiple) override;
  void RemoveEdit(CKXTaskEdit* editor) override;
  void EditorMoved(CKXTaskEdit* editor, const std::string& fromIssueId, const std::string& toIssueId) override;
  std::vector<std::string> GetOpenIssueNumbers() const override;
  int OnNewUser(std::string& id, std::string& name) override;

 private:
  CKXTaskManager& manager_;
  bool modal_ = false;
  bool opened_ = false;
  std::unique_ptr<CKXTaskEdit> model_;
  QPointer<edit_ui::TaskEditDialog> dialog_;
};

class IssueEditorFactory : public TaskEditorFactory {
 public:
  // Editors are made over `parent` (not owned; may be null).
  explicit IssueEditorFactory(QWidget* parent) : parent_(parent) {}
  std::unique_ptr<TaskEditor> CreateEditor(CKXTaskManager& manager, const TaskEditorRequest& request) override;
  int CascadeStep() const override;

 private:
  QWidget* parent_;
};

}  // namespace window_ui

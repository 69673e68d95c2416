/*
 * Binds the issue editor's model and its Qt dialog to the task manager. IssueEditor builds a
 * CKXTaskEdit from the request and wraps the manager's changed callback so it travels through the
 * model's own callback form. It creates the dialog over the model and answers the manager's
 * TaskEditor calls by driving both. As the model's owner, it passes new-issue, move, close and
 * new-user events back to the manager. IssueEditorFactory makes the editors, drops those that fail
 * to open, and gives the cascade step.
 */
#include "window/ui/issue_editor_factory.h"

#include <QApplication>
#include <QStyle>
#include <QTimer>

#include "edit/task_edit.h"
#include "edit/ui/task_edit_dialog.h"
#include "window/task_browse.h"
#include "window/task_manager.h"
#include "window/ui/issue_page_factory.h"

namespace window_ui {

namespace {

// The manager's callback and its context, carried through the editor's own
// callback form.
struct ChangedCall {
  IssueChangedCallback changed = nullptr;
  void* context = nullptr;
};

// The model calls this with the shared ChangedCall as its context. It unpacks that and forwards to
// the manager's callback with the manager's own context.
void CallChanged(platform::Guid issue, void* context, int what, int all) {
  auto* call = static_cast<ChangedCall*>(context);
  if (call && call->changed) call->changed(issue, call->context, what, all);
}

// No callback gives a null context, which callers use to pass no callback function either. The
// shared_ptr<void> still deletes a ChangedCall, because make_shared keeps the real type.
std::shared_ptr<void> ChangedContext(IssueChangedCallback changed, void* context) {
  if (!changed) return nullptr;
  return std::make_shared<ChangedCall>(ChangedCall{changed, context});
}

}  // namespace

IssueEditor::IssueEditor(CKXTaskManager& manager, const TaskEditorRequest& request, QWidget* parent)
    : manager_(manager), modal_(request.modal) {
  TaskEditParameters p;
  // The editor stands as the model's owner, so the model's events reach the TaskEditOwner methods
  // below.
  p.manager = this;
  p.table = request.issueTable;
  p.record = request.record;
  p.existing = request.edit;
  p.currentUser = request.currentUser;
  p.clientName = request.clientName;
  p.objectText = request.objectText;
  p.context = ChangedContext(request.changed, request.context);
  p.callback = p.context ? &CallChanged : nullptr;
  p.option = request.option;
  p.modal = request.modal;
  // An empty id list is passed as null, not as an empty vector.
  if (!request.issueIds.empty()) p.issueList = std::make_unique<std::vector<std::string>>(request.issueIds);
  p.position = request.position;
  model_ = std::make_unique<CKXTaskEdit>(std::move(p));
  dialog_ = new edit_ui::TaskEditDialog(*model_, parent);
  // The dialog must survive being closed, since Focus shows it again and the destructor deletes
  // it.
  dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
  opened_ = model_->OnInitDialog();
}

IssueEditor::~IssueEditor() {
  delete dialog_.data();  // the dialog goes before the model it shows
  model_.reset();
}

void IssueEditor::SetNewIssueId(const std::string& kxguid) { model_->SetTaskID(kxguid); }

int IssueEditor::DoModal() { return dialog_->exec() == QDialog::Accepted ? kEditorOk : kEditorCancel; }

void IssueEditor::SetOpenIssueProperties(IssueChangedCallback changed, void* context, int option,
                                         const std::vector<std::string>& issueIds, int position) {
  std::shared_ptr<void> call = ChangedContext(changed, context);
  model_->SetOpenIssueProperties(call ? &CallChanged : nullptr, std::move(call), option,
                                 issueIds.empty() ? nullptr : std::make_unique<std::vector<std::string>>(issueIds),
                                 position);
}

void IssueEditor::Focus() {
  if (!dialog_) return;
  // Asked for again: it shows the issue as stored now, unless the user has
  // changes of his own in it.
  model_->ReloadIfChanged();
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

void IssueEditor::OffsetAndShow(int dx, int dy) {
  if (!dialog_) return;
  dialog_->adjustSize();
  // Example: a parent centre of (500, 400) and a 200x100 dialog give (400, 350). With dx = dy = 24
  // the dialog ends at (424, 374).
  if (QWidget* parent = dialog_->parentWidget()) {
    const QPoint centre = parent->mapToGlobal(parent->rect().center());
    dialog_->move(centre - QPoint(dialog_->width() / 2, dialog_->height() / 2));
  }
  dialog_->move(dialog_->pos() + QPoint(dx, dy));
  dialog_->show();
}

void IssueEditor::PostCancel() {
  // The call is queued, so the reject runs from the event loop after the current call returns. Qt
  // drops it if the dialog is deleted first.
  if (dialog_) QMetaObject::invokeMethod(dialog_.data(), &QDialog::reject, Qt::QueuedConnection);
}

void IssueEditor::Close() {
  if (dialog_ && dialog_->isVisible()) static_cast<QDialog*>(dialog_.data())->reject();
}

bool IssueEditor::IsWindow() const { return dialog_ && dialog_->isVisible(); }

std::string IssueEditor::GetCurRefNo() const { return model_->GetCurRefNo(); }

void IssueEditor::HandleOnNewTask(const std::string& issueId, bool typesBecameMultiple) {
  CKXTaskPage* page = manager_.GetCurPage();
  // Only a page whose grid is an IssuePageGrid is updated.
  auto* grid = page ? dynamic_cast<IssuePageGrid*>(page->GetGrid()) : nullptr;
  if (!grid) return;
  grid->Browse().HandleOnNewTask();
  if (typesBecameMultiple) grid->Browse().Refresh();
  (void)issueId;
}

void IssueEditor::RemoveEdit(CKXTaskEdit*) {
  // A modal editor is the manager's to delete after it ran. A modeless one
  // leaves the registry once its dialog has finished closing.
  if (modal_ || !dialog_) return;
  CKXTaskManager* manager = &manager_;
  // A zero timer runs the removal from the event loop once the current call chain has returned.
  // With the dialog as context, the call is dropped if the dialog is deleted first.
  QTimer::singleShot(0, dialog_.data(), [manager, this] { manager->RemoveEdit(this); });
}

void IssueEditor::EditorMoved(CKXTaskEdit*, const std::string&, const std::string& toIssueId) {
  manager_.ChangeEditTaskId(this, toIssueId);
}

std::vector<std::string> IssueEditor::GetOpenIssueNumbers() const { return manager_.GetOpenIssueNumbers(); }

int IssueEditor::OnNewUser(std::string& id, std::string& name) { return manager_.OnNewUser(id, name); }

std::unique_ptr<TaskEditor> IssueEditorFactory::CreateEditor(CKXTaskManager& manager,
                                                             const TaskEditorRequest& request) {
  auto editor = std::make_unique<IssueEditor>(manager, request, parent_);
  // A failed open returns null, and the half-made editor is destroyed together with its dialog.
  if (!editor->Opened()) return nullptr;
  // A modeless editor is shown at once, in front, with the focus; a modal one
  // shows when it runs.
  if (!request.modal) editor->Focus();
  return editor;
}

int IssueEditorFactory::CascadeStep() const {
  QStyle* style = QApplication::style();
  // Example: a frame width of 2 and a title bar of 20 give a step of 2 * 2 + 20 = 24 pixels.
  return style->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2 + style->pixelMetric(QStyle::PM_TitleBarHeight);
}

}  // namespace window_ui

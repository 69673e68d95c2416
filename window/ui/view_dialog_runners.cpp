#include "window/ui/view_dialog_runners.h"

#include "custom/ui/view_edit_dialog.h"
#include "custom/ui/view_value_editors.h"
#include "custom/ui/views_dialog.h"
#include "custom/view_edit.h"
#include "custom/views.h"
#include "custom/views_dialog.h"
#include "window/task_manager.h"
#include "window/view_filter_source.h"
#include "window/views_block_store.h"

namespace window_ui {

namespace {

custom_ui::QtViewValueEditors MakeValueEditors(CKXTaskManager& manager, QWidget* parent) {
  return custom_ui::QtViewValueEditors(parent, [&manager] { return MakeFilterModel(manager); }, manager.GetCodeBase());
}

// What the Issue Views dialog needs of the window: the view editor, the
// host's blocks and the grids of edited views.
class ViewsDialogHost : public custom::IssueViewsHost {
 public:
  explicit ViewsDialogHost(CKXTaskManager& manager) : manager_(manager) {}
  // The window the view editor opens over (the Issue Views dialog).
  void SetParent(QWidget* parent) { parent_ = parent; }

  bool RunViewEditor(custom::CKXTaskViewEdit& editor) override {
    custom_ui::QtViewValueEditors editors = MakeValueEditors(manager_, parent_);
    custom_ui::ViewEditDialog dialog(editor, editors, parent_);
    editors.SetParent(&dialog);
    return dialog.exec() == QDialog::Accepted;
  }
  bool StoreBlock(bool shared, const platform::XmlDocument& block) override {
    return StoreViewsBlockOrWarn(shared, block);
  }
  void ResetSortGrouping(int index, bool shared) override { manager_.ResetSortGrouping(index, shared ? 1 : 0); }

 private:
  CKXTaskManager& manager_;
  QPointer<QWidget> parent_;
};

}  // namespace

custom::ViewFilterModel MakeFilterModel(CKXTaskManager& manager) { return MakeViewFilterModel(manager); }

std::optional<ViewEditResult> QtViewEditorRunner::Run(host::CXMLValueCollection& sharedViews,
                                                      host::CXMLValueCollection& personalViews, int index,
                                                      bool shared) {
  custom::CKXTaskViewEdit editor(sharedViews, personalViews, index, shared);
  custom_ui::QtViewValueEditors editors = MakeValueEditors(manager_, parent_);
  custom_ui::ViewEditDialog dialog(editor, editors, parent_);
  editors.SetParent(&dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ViewEditResult{editor.Id(), editor.Sort(), editor.Grouping(), editor.Shared()};
}

bool QtIssueViewsDialogRunner::Run(CKXTaskManager& manager, const std::string& /*clientName*/) {
  ViewsDialogHost host(manager);
  custom::CKXTaskViews model(custom::FetchViewsBlock(false), custom::FetchViewsBlock(true), host);
  custom_ui::IssueViewsDialog dialog(model, parent_);
  host.SetParent(&dialog);
  return dialog.exec() == QDialog::Accepted;
}

ViewDialogs::ViewDialogs(CKXTaskManager& manager, QWidget* parent)
    : manager_(manager), editor_(manager, parent), views_(parent) {
  manager_.SetViewEditorRunner(&editor_);
}

ViewDialogs::~ViewDialogs() { manager_.SetViewEditorRunner(nullptr); }

bool ViewDialogs::CustomizeViews() { return manager_.OnCustomizeViews(views_); }

bool RunViewTextDialog(CKXTaskManager& manager, TaskGridHost::ViewTextDialog which, std::string& value,
                       QWidget* parent) {
  using Dialog = TaskGridHost::ViewTextDialog;
  custom::ViewValue editing = custom::ViewValue::Filter;
  switch (which) {
    case Dialog::Filter: editing = custom::ViewValue::Filter; break;
    case Dialog::Grouping: editing = custom::ViewValue::Grouping; break;
    case Dialog::Sort: editing = custom::ViewValue::Sort; break;
    case Dialog::Columns: editing = custom::ViewValue::Columns; break;
  }
  custom_ui::QtViewValueEditors editors = MakeValueEditors(manager, parent);
  return editors.Edit(editing, value);
}

bool DialogPageHost::RunViewTextDialog(ViewTextDialog which, std::string& value) {
  return window_ui::RunViewTextDialog(manager_, which, value, parent_);
}

void DialogPageHost::CustomizeViews() {
  // The reload after OK may delete this host's page: keep what runs after it.
  std::function<void()> changed = viewsChanged_;
  QtIssueViewsDialogRunner runner(parent_);
  const bool stored = manager_.OnCustomizeViews(runner);
  if (stored && changed) changed();
}

}  // namespace window_ui

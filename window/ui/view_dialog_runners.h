#pragma once
// The view dialogs of an Issues window on screen: the view editor that the
// task manager's Edit View and New View run, the Issue Views dialog of
// Customize Views, and the value dialogs of a tab's Set Filter, Set
// Grouping, Set Sort and Set Columns commands.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "custom/view_filter_model.h"
#include "window/task_page_host.h"
#include "window/view_editor_runner.h"

class CKXTaskManager;

namespace window_ui {

// The filter dialog's model for the manager's client file: the issue types
// of the shared block, the user list and the documents of the client file,
// with today's date.
custom::ViewFilterModel MakeFilterModel(CKXTaskManager& manager);

// The view editor as the task manager runs it.
class QtViewEditorRunner : public ViewEditorRunner {
 public:
  QtViewEditorRunner(CKXTaskManager& manager, QWidget* parent) : manager_(manager), parent_(parent) {}
  std::optional<ViewEditResult> Run(host::CXMLValueCollection& sharedViews, host::CXMLValueCollection& personalViews,
                                    int index, bool shared) override;

 private:
  CKXTaskManager& manager_;
  QPointer<QWidget> parent_;
};

// The Issue Views dialog on the host's two blocks.
class QtIssueViewsDialogRunner : public IssueViewsDialogRunner {
 public:
  explicit QtIssueViewsDialogRunner(QWidget* parent) : parent_(parent) {}
  bool Run(CKXTaskManager& manager, const std::string& clientName) override;

 private:
  QPointer<QWidget> parent_;
};

// Both, installed on a manager for the life of the object: Edit View and New
// View open the view editor, CustomizeViews the Issue Views dialog.
class ViewDialogs {
 public:
  ViewDialogs(CKXTaskManager& manager, QWidget* parent);
  ~ViewDialogs();
  ViewDialogs(const ViewDialogs&) = delete;
  ViewDialogs& operator=(const ViewDialogs&) = delete;

  // Customize Views; true on OK (the manager has reloaded its tabs).
  bool CustomizeViews();

 private:
  CKXTaskManager& manager_;
  QtViewEditorRunner editor_;
  QtIssueViewsDialogRunner views_;
};

// A value dialog (filter, grouping, sort or columns) on `value`; true with
// the new text in `value` on OK.
bool RunViewTextDialog(CKXTaskManager& manager, TaskGridHost::ViewTextDialog which, std::string& value,
                       QWidget* parent);

// The host of a page's grid that opens the view dialogs for the grid's
// commands (Set Filter, Set Grouping, Set Sort, Set Columns, Customize Views).
class DialogPageHost : public TaskPageHost {
 public:
  DialogPageHost(CKXTaskManager& manager, std::function<void()> viewsChanged, QWidget* parent)
      : TaskPageHost(manager, viewsChanged), manager_(manager), viewsChanged_(std::move(viewsChanged)),
        parent_(parent) {}

  bool RunViewTextDialog(ViewTextDialog which, std::string& value) override;
  void CustomizeViews() override;

 private:
  CKXTaskManager& manager_;
  std::function<void()> viewsChanged_;
  QPointer<QWidget> parent_;
};

}  // namespace window_ui

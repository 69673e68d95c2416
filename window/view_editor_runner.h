#pragma once
// Runs the view dialogs of the Issues window: the view editor on both views
// blocks, and the Issue Views dialog (Customize Views). The desktop shows the
// dialogs; tests answer them.

#include <optional>
#include <string>

#include "host/settings_collection.h"

// What the view editor saved on OK.
struct ViewEditResult {
  std::string id;        // the view's id (the tab to select)
  std::string sort;
  std::string grouping;
  bool shared = false;   // the block the view is in now
};

class ViewEditorRunner {
 public:
  virtual ~ViewEditorRunner() = default;
  // Edits view `index` of the block named by `shared` (-1: a new view) and,
  // on OK, writes it into the collections and answers what it saved; nullopt
  // on Cancel, with the collections untouched.
  virtual std::optional<ViewEditResult> Run(host::CXMLValueCollection& sharedViews,
                                            host::CXMLValueCollection& personalViews, int index,
                                            bool shared) = 0;
};

class CKXTaskManager;

class IssueViewsDialogRunner {
 public:
  virtual ~IssueViewsDialogRunner() = default;
  // Runs the Issue Views dialog for the window's client file; true on OK
  // (the dialog stored its changes itself).
  virtual bool Run(CKXTaskManager& manager, const std::string& clientName) = 0;
};

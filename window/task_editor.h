#pragma once
// What the Issues window's editor registry asks of an issue editor, and the
// factory that makes editors. The registry keeps at most one modeless editor
// per issue; every editor, for new and existing issues, is made here.

#include <memory>
#include <string>
#include <vector>

#include "platform/guid.h"

struct DATA4;
class CKXTaskManager;
namespace host { class CWnd; }

// Told when an editor saved an issue: the issue's identifier, the caller's
// context and two numbers of the editor's.
using IssueChangedCallback = void (*)(const platform::Guid& issue, void* context, int, int);

// Results of a modal editor.
inline constexpr int kEditorOk = 1;
inline constexpr int kEditorCancel = 2;

// How an editor is to be made.
struct TaskEditorRequest {
  DATA4* issueTable = nullptr;
  long record = -1;               // the issue's record; -1 for a new issue
  bool edit = false;              // an existing issue
  std::string currentUser;        // lower case
  std::string clientName;
  std::string objectText;         // what a new issue is raised on
  IssueChangedCallback changed = nullptr;
  void* context = nullptr;
  int option = 0;
  bool singleIssue = false;       // opened alone, not as one of a batch
  bool modal = false;
  host::CWnd* parent = nullptr;
  std::vector<std::string> issueIds;  // the issues the user can step through
  int position = -1;                  // this issue's place in issueIds, or -1
};

class TaskEditor {
 public:
  virtual ~TaskEditor() = default;
  // The identifier a new issue will be saved under.
  virtual void SetNewIssueId(const std::string& kxguid) = 0;
  // Runs a modal editor; kEditorOk or kEditorCancel.
  virtual int DoModal() = 0;
  // Gives an open editor a new callback and navigation list.
  virtual void SetOpenIssueProperties(IssueChangedCallback changed, void* context, int option,
                                      const std::vector<std::string>& issueIds, int position) = 0;
  // Brings the editor's window to the front with the focus.
  virtual void Focus() = 0;
  // Moves the window from its default place by (dx, dy) pixels, then shows it normally.
  virtual void OffsetAndShow(int dx, int dy) = 0;
  // Asks the editor to cancel (as its Cancel button does); it removes itself
  // from the registry with RemoveEdit when it closes.
  virtual void PostCancel() = 0;
  // Asks the editor's window to close (the Issues window is going away).
  virtual void Close() = 0;
  // True while the editor's window exists.
  virtual bool IsWindow() const = 0;
  // The reference number the editor shows now.
  virtual std::string GetCurRefNo() const = 0;
};

class TaskEditorFactory {
 public:
  virtual ~TaskEditorFactory() = default;
  // A new editor (its window made, for a modeless one); null when it could not be made.
  virtual std::unique_ptr<TaskEditor> CreateEditor(CKXTaskManager& manager, const TaskEditorRequest& request) = 0;
  // The step of a cascade of editors: a dialog frame's height plus a caption's.
  virtual int CascadeStep() const = 0;
};

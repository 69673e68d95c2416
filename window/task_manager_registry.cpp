// The Issues window's registry of open issue editors: at most one modeless
// editor per issue, and every editor made here.

#include <algorithm>

#include "host/main_frame.h"
#include "platform/guid.h"
#include "store/codebase_rowset.h"
#include "users/user_text.h"
#include "window/task_manager.h"
#include "xbase/codebase/codebase.h"

namespace {

// Alias under which the session holds the issue table; every table lookup in this file goes
// through d4data with it.
constexpr const char* kIssuesAlias = "TS";
// The tag keyed on the issue's kxguid.
constexpr const char* kIdentifierTag = "T1";

// The kxguid of record `record` of the issue table; the table's position is kept.
std::string IssueIdOfRecord(DATA4* issues, std::int64_t record) {
  // A missing table gives an empty id, and EditTask then opens nothing.
  if (!issues) return {};
  // The caller's tag and position are saved here and restored at the end on every path, so
  // selecting the default tag and moving to the record leave no trace.
  const auto saved = d4save_state(issues);
  d4tag_select(issues, d4tag_default(issues));
  std::string id;
  // A failed move leaves the id empty, and so does a table without a kxguid field; f4trmstr drops
  // the field's trailing blanks.
  if (d4go(issues, static_cast<long>(record)) == r4success) {
    if (FIELD4* field = d4field(issues, "kxguid")) id = f4trmstr(field);
  }
  d4restore_state(issues, saved);
  return id;
}

}  // namespace

// Prefers the user id of the host frame and falls back to the user given at construction; both are
// lower-cased.
std::string CKXTaskManager::CurrentUserLower() const {
  if (host::CProcessDockFrame* frame = host::GetHostFrame()) return user_text::ToLower(frame->GetCurrentUserId());
  return user_text::ToLower(currentUser_);
}

// Takes ownership of the editor and keys it by issue id, returning the raw pointer that later
// lookups compare against. Nothing here checks for an existing entry with the same id; the callers
// check FindTask first or use a fresh id.
TaskEditor* CKXTaskManager::Register(std::unique_ptr<TaskEditor> editor, std::string issueId) {
  TaskEditor* raw = editor.get();
  editors_.push_back({raw, std::move(editor), std::move(issueId)});
  return raw;
}

// Returns 2 when new issues are blocked, there is no factory or the factory makes no editor. It
// returns 1 for a modeless editor, and otherwise whatever the modal editor's DoModal returns.
// Record -1 with edit false asks the factory for a blank issue.
int CKXTaskManager::NewTask(const std::string& clientName, const std::string& objectText,
                            IssueChangedCallback changed, void* context, int option, const std::string& currentUser,
                            DATA4* issueTable, bool modal, host::CWnd* parent, std::string* newId) {
  if (host::CProcessDockFrame* frame = host::GetHostFrame(); frame && frame->IsNewIssueBlocked()) return 2;
  if (!editorFactory_) return 2;
  TaskEditorRequest request;
  request.issueTable = issueTable;
  request.record = -1;
  request.edit = false;
  request.currentUser = user_text::ToLower(currentUser);
  request.clientName = clientName;
  request.objectText = objectText;
  request.changed = changed;
  request.context = context;
  request.option = option;
  request.modal = modal;
  request.parent = parent;
  std::unique_ptr<TaskEditor> editor = editorFactory_->CreateEditor(*this, request);
  if (!editor) return 2;
  // A fresh identifier in base64 is both the new issue's id and its registry key.
  const std::string id = platform::GUIDtoBase64A(platform::UniqueIdentifier());
  editor->SetNewIssueId(id);
  // A modeless editor must outlive this call, so the registry takes it.
  if (!modal) {
    Register(std::move(editor), id);
    return 1;
  }
  // A modal editor stays in the local pointer and is deleted when this method returns.
  const int result = editor->DoModal();
  // The id is reported only when the editor ends with kEditorOk.
  if (result == kEditorOk && newId) *newId = id;
  // A modal editor may have put itself in the registry; it goes with it.
  std::erase_if(editors_, [&](const EditorEntry& entry) { return entry.editor == editor.get(); });
  return result;
}

// Uses the session's issue table with its default tag selected and the current user; without a
// session a null table is passed on.
int CKXTaskManager::NewTask(const std::string& clientName, bool modal, const std::string& objectText,
                            IssueChangedCallback changed, void* context, int option, host::CWnd* parent,
                            std::string* newId) {
  DATA4* issues = session_ ? d4data(session_, kIssuesAlias) : nullptr;
  if (issues) d4tag_select(issues, d4tag_default(issues));
  return NewTask(clientName, objectText, changed, context, option, CurrentUserLower(), issues, modal, parent,
                 newId);
}

// Uses the manager's own client name and never reports the new id.
int CKXTaskManager::AddNew(const std::string& objectText, host::CWnd* parent, bool modal,
                           IssueChangedCallback changed, void* context, int option) {
  return NewTask(clientName_, modal, objectText, changed, context, option, parent, nullptr);
}

// Reads the record's kxguid. If an editor for that id is open, it gets the new navigation list and
// is focused. Otherwise a modeless editor is made and registered under that id.
void CKXTaskManager::EditTask(const std::string& clientName, std::int64_t record,
                              const std::vector<std::string>& issueIds, int position) {
  DATA4* issues = session_ ? d4data(session_, kIssuesAlias) : nullptr;
  const std::string id = IssueIdOfRecord(issues, record);
  if (TaskEditor* open = FindTask(id)) {
    // The change callback, context and option are cleared here; OpenTask passes its own instead.
    open->SetOpenIssueProperties(nullptr, nullptr, 0, issueIds, position);
    open->Focus();
    return;
  }
  // Without a factory, a table or a readable id, the call does nothing and reports nothing.
  if (!editorFactory_ || !issues || id.empty()) return;
  TaskEditorRequest request;
  request.issueTable = issues;
  request.record = static_cast<long>(record);
  request.edit = true;
  request.currentUser = CurrentUserLower();
  request.clientName = clientName;
  request.issueIds = issueIds;
  request.position = position;
  if (std::unique_ptr<TaskEditor> editor = editorFactory_->CreateEditor(*this, request)) {
    Register(std::move(editor), id);
  }
}

// An editor already open is refreshed and focused, and the default result is returned. When no
// editor can be made, modalResult is 2 for a modal request and 0 otherwise. result.editor is set
// only for a newly registered modeless editor.
CKXTaskManager::OpenTaskResult CKXTaskManager::OpenTask(const std::string& issueId, int index, int count, bool modal,
                                                        host::CWnd* parent, IssueChangedCallback changed,
                                                        void* context, int option,
                                                        const std::vector<std::string>& issueIds, int position) {
  OpenTaskResult result;
  if (TaskEditor* open = FindTask(issueId)) {
    open->SetOpenIssueProperties(changed, context, option, issueIds, position);
    open->Focus();
    return result;
  }
  const int notFound = modal ? 2 : 0;
  result.modalResult = notFound;
  if (!session_ || !editorFactory_ || issueId.empty()) return result;

  long record = -1;
  DATA4* issues = d4data(session_, kIssuesAlias);
  // The id is sought on the kxguid tag; a database exception counts the same as not found.
  try {
    CodeBaseRowset::Rowset rowset(session_, kIssuesAlias);
    record = rowset.Seek(issueId, kIdentifierTag, true);
  } catch (const CDBException&) {
    record = -1;
  }
  if (record < 0 || !issues) return result;

  TaskEditorRequest request;
  request.issueTable = issues;
  request.record = record;
  request.edit = true;
  request.currentUser = CurrentUserLower();
  request.clientName = clientName_;
  request.changed = changed;
  request.context = context;
  request.option = option;
  // singleIssue is set only when the batch has exactly one issue.
  request.singleIssue = count == 1;
  request.modal = modal;
  // The parent window is used only for a modal editor.
  request.parent = modal ? parent : nullptr;
  request.issueIds = issueIds;
  request.position = position;
  std::unique_ptr<TaskEditor> editor = editorFactory_->CreateEditor(*this, request);
  if (!editor) return result;

  // A modal editor is run, any registry entry it made for itself is erased, and it is deleted on
  // return.
  if (modal) {
    result.modalResult = editor->DoModal();
    std::erase_if(editors_, [&](const EditorEntry& entry) { return entry.editor == editor.get(); });
    return result;
  }
  if (count >= 2) {
    // A batch cascades diagonally around the default place.
    const int step = editorFactory_->CascadeStep();
    // For example, step 20 and count 3 give (4*20)/2 = 40, so the editors at index 0, 1 and 2 are
    // offset by -40, -20 and 0 on both axes.
    const int offset = step * index - ((count + 1) * step) / 2;
    editor->OffsetAndShow(offset, offset);
  }
  result.editor = Register(std::move(editor), issueId);
  return result;
}

// Opens each id modelessly with its index and the batch size, so a batch cascades; ids already
// open are focused instead.
void CKXTaskManager::OpenTasks(const std::vector<std::string>& issueIds) {
  const int count = static_cast<int>(issueIds.size());
  for (int i = 0; i < count; ++i) {
    OpenTask(issueIds[static_cast<std::size_t>(i)], i, count, false, nullptr, nullptr, nullptr, 0, {}, -1);
  }
}

int CKXTaskManager::IsTaskOpen(std::string_view issueId) const { return FindTask(issueId) ? 1 : 0; }

// A linear search in which the first entry with the id wins.
TaskEditor* CKXTaskManager::FindTask(std::string_view issueId) const {
  for (const EditorEntry& entry : editors_) {
    if (entry.issueId == issueId) return entry.editor;
  }
  return nullptr;
}

void CKXTaskManager::CloseTask(std::string_view issueId) {
  // An editor may remove itself at once; ask from a list made beforehand.
  std::vector<TaskEditor*> closing;
  for (const EditorEntry& entry : editors_) {
    if (entry.issueId == issueId) closing.push_back(entry.editor);
  }
  // The re-check skips editors that an earlier PostCancel already took out of the registry, so
  // none is reached after removal.
  for (TaskEditor* editor : closing) {
    const bool stillOpen = std::any_of(editors_.begin(), editors_.end(),
                                       [editor](const EditorEntry& entry) { return entry.editor == editor; });
    if (stillOpen) editor->PostCancel();
  }
}

void CKXTaskManager::GetOpenIssuesIssueNumbers(std::vector<std::string>* out) const {
  // A null output pointer is ignored.
  if (out) *out = GetOpenIssueNumbers();
}

// Unknown editors are ignored. An owned editor is deleted when owned goes out of scope at the end,
// after its entry is gone. An entry added by ChangeEditTaskId owns nothing, so nothing is deleted.
void CKXTaskManager::RemoveEdit(TaskEditor* editor) {
  auto it = std::find_if(editors_.begin(), editors_.end(),
                         [editor](const EditorEntry& entry) { return entry.editor == editor; });
  if (it == editors_.end()) return;
  // Taken out of the registry before it is deleted, in case its destructor
  // reaches the registry again.
  std::unique_ptr<TaskEditor> owned = std::move(it->owned);
  editors_.erase(it);
}

// Re-keys a registered editor under a new id. An editor not yet registered is added without
// ownership, so RemoveEdit will drop its entry but never delete it.
void CKXTaskManager::ChangeEditTaskId(TaskEditor* editor, std::string_view issueId) {
  if (!editor) return;
  for (EditorEntry& entry : editors_) {
    if (entry.editor == editor) {
      entry.issueId = std::string(issueId);
      return;
    }
  }
  editors_.push_back({editor, nullptr, std::string(issueId)});
}

// Closes every registered editor that is still a window. It uses the same snapshot and re-check as
// CloseTask, since closing may remove entries.
void CKXTaskManager::OnDestroy() {
  std::vector<TaskEditor*> open;
  for (const EditorEntry& entry : editors_) {
    if (entry.editor->IsWindow()) open.push_back(entry.editor);
  }
  for (TaskEditor* editor : open) {
    const bool stillOpen = std::any_of(editors_.begin(), editors_.end(),
                                       [editor](const EditorEntry& entry) { return entry.editor == editor; });
    if (stillOpen) editor->Close();
  }
}

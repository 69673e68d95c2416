#pragma once
// The issue editor (CKXTaskEdit) as a presentation model: the state of every
// control by control id (task_edit_ids.h), the handlers a view forwards user
// actions to, the loading of an issue into the controls, the sections that
// the issue's types show, the rights that lock either part, navigation
// through a list of issues, and the save rules (task_edit_save.cpp).
//
// A view (edit/ui/, or the command line, or a test) changes a control with
// SetText / SetCheck / SetSelection / SetItemChecked / SetDate and then calls
// the handler the control's notification would call (OnSelChangeStatus after
// a new status ...), exactly as the dialog's message map does.
//
// Errors are balloons (host::CBalloonHelp) on the offending control and
// message boxes (host::KXMessageBox); nothing here throws except a database
// error raised by the rowset during a save (CDBException).

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edit/edit_rights.h"
#include "edit/task_edit_ids.h"
#include "edit/task_edit_owner.h"
#include "edit/type_layout.h"
#include "host/settings_collection.h"
#include "platform/guid.h"
#include "store/row_image.h"

struct DATA4;
namespace CodeBaseRowset { class Rowset; }

// Told after each save (what 1) and after closing without saving (what 2,
// with an empty GUID and -1).
using OpenIssueCallback = void (*)(platform::Guid issue, void* context, int what, int showOnAllDocuments);

// A new issue made from a host object: the object it is attached to and the
// texts it starts with.
struct ExtraQVParameters {
  std::string objectId, objectType, field;
  std::string typeId, subject, description, resolution;
};

// The editor's construction parameters.
struct TaskEditParameters {
  TaskEditOwner* manager = nullptr;  // null outside an Issues window (no users, no registry)
  DATA4* table = nullptr;            // the issue table
  long record = -1;                  // record number; -1 for a new issue
  bool existing = false;
  std::string currentUser;           // the signed-in user: stamps, creator of a new issue
  std::string clientName;
  std::string objectText;            // new issue: kxguid of the document it is made for
  OpenIssueCallback callback = nullptr;
  std::shared_ptr<void> context;     // handed back to the callback; released when replaced
  int option = 0;                    // task_edit::kOptionShowOnAll...
  std::unique_ptr<ExtraQVParameters> extra;
  bool showNow = true;
  std::optional<std::string> filterText;  // field assignments for a new record
  bool modal = false;
  std::function<void(unsigned message)> notifyWindow;  // the parent window; empty for none
  std::unique_ptr<std::vector<std::string>> issueList;  // kxguid texts to step through
  int position = -1;
};

// One entry of a list control.
struct EditListItem {
  std::string text;
  long data = 0;       // item data: type element index, user map position ...
  std::string id;      // type id, user id, status or priority code, document kxguid
  bool checked = false;  // check-box lists (the type chooser)
  int icon = 0;
};

// The state of one control.
struct EditControl {
  std::string text;
  int check = 0;
  bool enabled = true;
  bool visible = true;
  bool readOnly = false;
  bool modified = false;  // rich edits: changed since the issue was loaded
  std::vector<EditListItem> items;
  int selection = -1;
  std::optional<double> date;  // pickers: local OLE day count; nullopt for no date (or no time)
};

// What the model asks of its view. Every call is optional for a test.
class TaskEditView {
 public:
  virtual ~TaskEditView() = default;
  // Control states changed: redraw from the model.
  virtual void Refresh() = 0;
  // Sections were shown or hidden: lay the dialog out again.
  virtual void Relayout() = 0;
  // The Details box, modal; the texts are DetailsTexts().
  virtual void ShowDetails() = 0;
  // The dialog ends with IDOK or IDCANCEL; a modeless view destroys its
  // window. The model may be deleted right after this call.
  virtual void EndDialog(int result) = 0;
};

class CKXTaskEdit {
 public:
  // The texts of the Details box, in its order.
  struct DetailsTexts {
    std::string createdBy, createdOn, descriptionModifiedOn, resolutionModifiedOn;
    std::string completedBy, completedOn, clearedBy, clearedOn;
  };

  explicit CKXTaskEdit(TaskEditParameters parameters);
  ~CKXTaskEdit();
  CKXTaskEdit(const CKXTaskEdit&) = delete;
  CKXTaskEdit& operator=(const CKXTaskEdit&) = delete;

  void SetView(TaskEditView* view) { view_ = view; }

  // Opens the dialog: toolbar, lists, first issue. False (the dialog does not
  // open) without a host frame.
  bool OnInitDialog();

  // --- Public operations -----------------------------------------------------
  // The task manager asks again for an editor that is open already. With a
  // context of its own, the editor takes a new non-null context (releasing
  // the old one) with its callback and option bits, and keeps its own list;
  // without one, it takes a non-null context and adopts the handed list and
  // position. The navigation buttons then follow the list and position.
  void SetOpenIssueProperties(OpenIssueCallback callback, std::shared_ptr<void> context, int option,
                              std::unique_ptr<std::vector<std::string>> issueList, int position);
  // The reference-number box, trimmed.
  std::string GetCurRefNo() const;
  // The issue id (a new issue receives its fresh kxguid this way).
  void SetTaskID(const std::string& issueId) { issueId_ = issueId; }
  // RemoveEdit(this) on the manager when there is one and an issue id.
  void RemoveFromManager();

  // --- Controls ----------------------------------------------------------------
  // A control's state; an unknown id reads as an empty hidden control.
  const EditControl& Control(int id) const;
  // Sets a text as typed, cut to the control's limit. Rich edits become modified.
  void SetText(int id, const std::string& text);
  void SetCheck(int id, int check);
  void SetSelection(int id, int index);
  void SetItemChecked(int id, int index, bool checked);
  void SetDate(int id, std::optional<double> localOle);
  // The assignee chooser in use: kAssignedPlain or kAssignedGrouped.
  int AssigneeChooserId() const { return plainAssigneeChooser_ ? task_edit::kAssignedPlain : task_edit::kAssignedGrouped; }
  // The type chooser's closed text: the ticked names joined, or "None".
  std::string TypeChooserText() const;
  int Focus() const { return focus_; }
  // The issue table's code page (1252 without a table): the rich boxes'
  // RTF is written in it.
  int TableCodePage() const;
  // Counts the editor's requests to move the focus (a load, a coupling, a
  // refused save); a view moves the focus once per request, not on every redraw.
  int FocusRequest() const { return focusRequest_; }
  // True when the user changed a control since the issue was loaded.
  bool HasUserChanges() const { return userChanges_; }
  // Loads the shown issue again when its record changed since it was loaded
  // (another window or program saved it) and the user has changed nothing
  // here; true when it did. Nothing is saved.
  bool ReloadIfChanged();

  // --- Handlers (message map) ------------------------------------------------------
  void OnOK();
  void OnCancel();
  void OnClose() { OnCancel(); }
  void OnDetails();
  void OnStart() { Navigate(Step::First); }
  void OnBack() { Navigate(Step::Previous); }
  void OnNext() { Navigate(Step::Next); }
  void OnEnd() { Navigate(Step::Last); }
  void OnChangeSubject() { UpdateTitleBar(); }
  // The Help button (and F1): the host shows the editor's help topic.
  void OnHelp();
  void OnChangePercentComplete();
  void OnAssignedChange();
  void OnSelChangeStatus();
  void OnTypeChanged();
  void OnCleared();
  void OnDateTimeChangeReminder();
  // A link in the description or resolution was clicked: opened with the
  // host's shell (verb "open").
  void OnDescriptionLink(const std::string& link) { OpenLink(link); }
  void OnResolutionLink(const std::string& link) { OpenLink(link); }
  // The tooltip of a toolbar button; empty for other controls.
  static std::string ToolTip(int id);

  // --- Save rules --------------------------------------------------------------------
  // 0 saved (or nothing needed writing), 1 neither part editable, 2 not saved
  // (a check failed; the editor stays on the issue).
  int SaveCurrentIssue();
  bool SaveCreationPage(bool existing);
  bool SaveAssigningPage(bool existing);
  bool SaveIssueTypes();
  // Sets and enables Roll Forward and Retain on Cleanup from a type: `typeData`
  // is the type's element index, -1 for no type, -2 for several.
  void ValidateIssueType(int typeData, int fromUser);
  void ValidateIssueTypesMultiple();

  // --- Sections and rights ----------------------------------------------------------------
  void HideShowControls();
  void DoHideShowControls();
  void EnableCreator(bool enable);
  void EnableAssigned(bool enable);

  // --- State ---------------------------------------------------------------------
  const std::string& IssueId() const { return issueId_; }
  DATA4* IssueTable() const { return params_.table; }  // for the History page
  long Record() const { return record_; }
  bool IsExisting() const { return existing_; }
  bool IsModal() const { return modal_; }
  bool IsCreationEditable() const { return creationEditable_; }
  bool IsAssigningEditable() const { return assigningEditable_; }
  const type_layout::SectionFlags& SectionFlags() const { return sections_; }
  bool SectionShown(custom::TypeSection s) const { return type_layout::Flag(sections_, s) != 0; }
  // How often the sections were laid out (DoHideShowControls).
  int LayoutCount() const { return layoutCount_; }
  std::string Title() const { return title_; }
  DetailsTexts GetDetailsTexts() const { return details_; }
  int AssigneeTouched() const { return assigneeTouched_; }
  bool TypesBecameMultiple() const { return typesBecameMultiple_; }
  // 0 while open, else IDOK or IDCANCEL.
  int Result() const { return result_; }
  int Position() const { return position_; }
  const std::vector<std::string>* IssueList() const { return issueList_.get(); }

 private:
  enum class Step { First, Previous, Next, Last };
  using FieldValues = std::vector<std::pair<std::string, std::string>>;

  EditControl& Ctl(int id);
  void Changed();
  void BuildControls();
  // Saves the shown issue first unless `saveFirst` is false.
  bool SetCurrentIssue(long record, bool saveFirst = true);
  // SetCurrentIssue's steps, in their order (task_edit_load.cpp).
  void ReadShownRecord(long record);
  void LoadIdentityAndLists(bool fromRecord);
  void LoadNumberWidth();
  void LoadNewIssueTexts();
  void LoadRecordFields();
  void LoadUntypedDefaults();
  void ShowNumber(bool fromRecord);
  void ShowLoadedState(const std::string& previousType, const std::vector<std::string>& previousIds);
  void ApplyLoadedRights();
  void RequestFocus(int id);
  // The shown record as stored now differs from what was loaded.
  bool RecordChangedSinceLoad() const;
  // During a save of a record changed since it was loaded: `value` is what
  // the issue held at load time, so the user left the field alone and the
  // newer stored value stays.
  bool KeepsNewerValue(const char* field, const std::string& value) const;
  std::vector<std::string> LoadedTypeIds() const;
  void ResetControls();
  void PopulateUsers(const std::string& assignee);
  void PopulateType(const std::string& typeText, const std::vector<std::string>& listedIds);
  void PopulateStatus();
  void PopulatePriority();
  void PopulateDocuments(const std::string& documentId);
  void UpdateTitleBar();
  void ApplyShowOnAllDocuments();
  void UpdateNavigationButtons();
  void Navigate(Step step);
  long GetCurAddressFromGuidList(int& position, int direction);
  void OpenLink(const std::string& link);
  void EndDialog(int result);
  // The record's fields, read into `values_` (new issue with a filter: the
  // prepared record).
  std::string Value(const std::string& name) const;
  FieldValues ReadRecord() const;
  FieldValues PrepareNewRecord();
  std::vector<std::string> TickedTypeIds() const;
  // The ticked type's element index, -1 for none, -2 for several.
  int TypeSelectionData() const;
  std::string GetNumberToAssigned(int position) const;
  int GetStatusNumber() const;
  int GetPriorityNumber() const;
  std::string UserDisplayName(const std::string& id) const;
  bool DataExchange();
  bool MayWrite(SecureType part, bool existing) const;
  bool IsOwnNumber(const std::string& padded);
  // The save proper, run by SaveCurrentIssue under the table's append lock;
  // `stored` is called once the record is written.
  int SaveLockedIssue(const std::function<void()>& stored);
  // The next reference number, passing over those open in other editors.
  std::string NextFreeNumber() const;
  std::string NowDisplay() const;

  TaskEditParameters params_;
  TaskEditView* view_ = nullptr;
  std::vector<std::pair<int, EditControl>> controls_;
  std::unique_ptr<CodeBaseRowset::Rowset> rowset_;
  host::CXMLValueCollection catalogue_;
  bool hasCatalogue_ = false;
  bool hasDocumentChooser_ = false;

  std::string issueId_;
  long record_ = -1;
  bool existing_ = false;
  bool modal_ = false;
  bool issueShown_ = false;
  bool plainAssigneeChooser_ = false;
  bool creationEditable_ = true;
  bool assigningEditable_ = true;
  int modified_ = 0;
  int assigneeTouched_ = -1;
  int previousAssigneeSelection_ = -1;
  bool typesBecameMultiple_ = false;
  bool typeTicksChanged_ = false;
  bool statusGuard_ = false;
  int focus_ = 0;
  int focusRequest_ = 0;
  bool userChanges_ = false;
  bool staleSave_ = false;  // the save under way is over a record changed since it was loaded
  int result_ = 0;
  int layoutCount_ = 0;
  type_layout::SectionFlags sections_ = type_layout::kAllShown;
  std::unique_ptr<std::vector<std::string>> issueList_;
  int position_ = -1;
  std::string title_;

  // What the shown issue held when it was loaded (the save compares with these).
  FieldValues values_;
  std::string loadedNumber_, loadedStatus_, loadedDocument_, creator_, assignee_;
  // The number the editor gave a new issue: the save chooses the next free
  // one under the table's lock when another issue took it meanwhile.
  std::string proposedNumber_;
  // During a save: what an existing record held before it, and whether the
  // save started a new record (to put back when a write fails).
  std::optional<VirtualRowset::RowImage> savedImage_;
  bool appendStarted_ = false;
  int loadedCleared_ = 0;
  std::string typeText_;
  std::vector<std::string> typeIds_;
  double createdOn_ = 0;  // local
  std::string now_;  // the stamp of the save under way
  int percent_ = 0;  // % Complete after the data exchange
  DetailsTexts details_;
};

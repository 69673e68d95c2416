#include "custom/types_list.h"

#include "custom/filter_functions.h"
#include "custom/text_compare.h"
#include "custom/type_dialog_texts.h"
#include "custom/views.h"
#include "host/host_services.h"
#include "host/main_frame.h"
#include "history/table_recorder.h"
#include "store/codebase_rowset.h"

namespace custom {
namespace {

using namespace type_dialog;

bool Ask(std::string_view question, unsigned defaultButton) {
  return host::KXMessageBox(std::string(question), host::MB_YESNO | host::MB_ICONQUESTION | defaultButton) ==
         host::IDYES;
}

void Tell(std::string_view text, unsigned icon) { host::KXMessageBox(std::string(text), host::MB_OK | icon); }

// The dialog works on its own copy of the block: the host's document is
// touched only by handing the copy back on OK.
platform::XmlDocument PrivateCopy(const platform::XmlDocument& block) {
  platform::XmlDocument copy = platform::XmlDocument::New();
  if (block) copy->reset(*block);
  return copy;
}

}  // namespace

CKXTaskTypes::CKXTaskTypes(CODE4* context, std::string country, TypeReferenceTables tables)
    : context_(context), country_(std::move(country)), tables_(std::move(tables)) {}

void CKXTaskTypes::OnInitDialog() {
  working_.reset();
  canEdit_ = true;
  if (host::CProcessDockFrame* frame = host::GetHostFrame()) {
    working_.emplace();
    working_->SetDocument(PrivateCopy(FetchViewsBlock(true)));
    if (frame->IsUserListSecured()) canEdit_ = frame->HasRight(kCustomizeTypesRight);
  }
  renameLog_ = host::CXMLValueCollection();
  PopulateList();
}

void CKXTaskTypes::PopulateList() {
  rows_.clear();
  rows_.push_back({-1, "", std::string(kNoneTypeName)});
  if (working_) {
    for (TypeListItem& item : ListIssueTypes(*working_)) rows_.push_back(std::move(item));
  }
  selection_ = -1;
}

bool CKXTaskTypes::IsEnabled(int buttonId) const {
  switch (buttonId) {
    case kAddButton:
    case kDeleteButton:
    case kDefaultsButton:
      return CanChangeCatalogue();
    default:
      return true;
  }
}

const TypeListItem* CKXTaskTypes::Selected() const {
  return selection_ >= 0 && selection_ < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(selection_)]
                                                                       : nullptr;
}

void CKXTaskTypes::SelectId(const std::string& id) {
  selection_ = -1;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].id == id) {
      selection_ = static_cast<int>(row);
      return;
    }
  }
}

bool CKXTaskTypes::OnCommand(int commandId, TypesDialogUi& ui) {
  switch (commandId) {
    case kAddButton: case kAddCommand: OnAdd(ui); return true;
    case kEditButton: case kEditCommand: OnEdit(ui); return true;
    case kDeleteButton: case kDeleteCommand: OnDelete(ui); return true;
    case kDefaultsButton: case kDefaultsCommand: OnDefaults(); return true;
    default: return false;
  }
}

void CKXTaskTypes::OnAdd(TypesDialogUi& ui) {
  if (!CanChangeCatalogue()) return;
  CKXTaskTypeEdit editor("", &*working_, true, canEdit_);
  editor.OnInitDialog();
  if (!ui.RunTypeEditor(editor)) return;
  PopulateList();
  SelectId(std::string(Trim(editor.GetId())));
}

void CKXTaskTypes::OnEdit(TypesDialogUi& ui) {
  const TypeListItem* row = Selected();
  if (!row) {
    ui.Beep();
    return;
  }
  CKXTaskTypeEdit editor(row->id, working_ ? &*working_ : nullptr, false, canEdit_);
  editor.SetRenameLog(&renameLog_);
  editor.OnInitDialog();
  if (!ui.RunTypeEditor(editor)) return;
  PopulateList();
  SelectId(editor.IsNoneType() ? std::string() : std::string(Trim(editor.GetId())));
}

void CKXTaskTypes::OnDblclkTypeList(int row, TypesDialogUi& ui) {
  Select(row);
  if (selection_ >= 0) OnEdit(ui);
  else OnAdd(ui);
}

CKXTaskTypes::ContextMenu CKXTaskTypes::OnContextMenu() const {
  ContextMenu menu;
  const bool selected = Selected() != nullptr;
  menu.defaultCommand = selected ? kEditCommand : kAddCommand;
  menu.add = CanChangeCatalogue();
  menu.edit = selected;
  menu.remove = selected && CanChangeCatalogue();
  menu.defaults = CanChangeCatalogue();
  return menu;
}

void CKXTaskTypes::OnDelete(TypesDialogUi& ui) {
  if (!CanChangeCatalogue()) return;
  const TypeListItem* row = Selected();
  if (!row) {
    ui.Beep();
    return;
  }
  const std::string id(Trim(row->id));
  if (id.empty()) {
    Tell(kNoneTypeNotDeletable, host::MB_ICONSTOP);
    return;
  }
  if (!Ask(kDeleteQuestion, host::MB_DEFBUTTON2)) return;

  try {
    const TypeUse use = context_ ? CheckTypeReferences(context_, tables_, id) : TypeUse::Unknown;
    if (use == TypeUse::Unknown) {
      Tell(kTypeUseUnknownMessage, host::MB_ICONEXCLAMATION);
      return;
    }
    if (use == TypeUse::Used) {
      if (!Ask(kTypeInUseQuestion, host::MB_DEFBUTTON2)) return;
      ClearTypeReferences(context_, tables_, id);
    }
  } catch (const CDBException& e) {
    // The type stays in the catalogue: some of its references may be gone,
    // and deleting it again finishes the work.
    Tell(e.what(), host::MB_ICONSTOP);
    return;
  }

  // The last element with exactly this id goes.
  std::string element;
  for (int position = 0; position < working_->GetArrayCount(kTypesArray); ++position) {
    const std::string path = working_->GetArrayElement(kTypesArray, position);
    if (working_->GetValue(path + std::string(kTypeIdKey)) == id) element = path;
  }
  if (!element.empty()) working_->DeleteValue(element);
  PopulateList();
}

void CKXTaskTypes::OnDefaults() {
  if (!CanChangeCatalogue()) return;
  if (!Ask(kRestoreDefaultsQuestion, host::MB_DEFBUTTON1)) return;
  working_->DeleteValue(kTypeNonePath);
  working_->DeleteValue(kTypesArray);
  WriteDefaultTypes(*working_, country_);
  PopulateList();
}

bool CKXTaskTypes::OnOK() {
  if (!working_) return true;
  if (canEdit_ && !StoreViewsBlock(true, working_->GetDocument())) {
    Tell(kTypesNotStoredMessage, host::MB_ICONEXCLAMATION);
    return false;
  }
  if (!canEdit_) return true;
  try {
    UpdateTypeReferences();
  } catch (const CDBException& e) {
    Tell(e.what(), host::MB_ICONSTOP);
  }
  return true;
}

int CKXTaskTypes::UpdateTypeReferences() {
  struct Rename {
    std::string from, to;
  };
  std::vector<Rename> renames;
  for (int position = 0; position < renameLog_.GetArrayCount(kTypesArray); ++position) {
    const std::string path = renameLog_.GetArrayElement(kTypesArray, position);
    Rename r{renameLog_.GetValue(path + "/originalid"), renameLog_.GetValue(path + std::string(kTypeIdKey))};
    if (!r.from.empty() && !EqualsNoCase(r.from, r.to)) renames.push_back(std::move(r));
  }
  if (renames.empty()) return 0;
  if (!context_) return -1;
  CodeBaseRowset::Rowset issues(context_, tables_.issues, "T1");
  if (!issues.IsOpen()) return -1;
  history::TableRecorder history(issues.GetTable());

  // The issues are matched here rather than by a filter built from the id, so
  // that no id (a quote is a character like any other) can change the test.
  int changed = 0;
  for (const Rename& r : renames) {
    for (issues.MoveFirst(); !issues.IsEOF(); issues.MoveNext()) {
      const std::string type = issues.GetValue("type", true).GetString();
      const std::string exinfo = issues.GetValue("exinfo").GetString();
      if (!IssueHasType(r.from, type, exinfo)) continue;
      if (EqualsNoCase(type, kMultipleTypes)) {
        std::vector<std::string> ids = GetChosenIssueTypes(exinfo);
        for (std::string& listed : ids) {
          if (EqualsNoCase(listed, r.from)) listed = r.to;
        }
        issues.SetValue("exinfo", SetChosenIssueTypes(exinfo, ids), true);
      } else {
        issues.SetValue("type", r.to);
      }
      issues.Update();
      ++changed;
    }
  }
  history.Finish("retype");
  return changed;
}

}  // namespace custom

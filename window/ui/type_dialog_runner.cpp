#include "window/ui/type_dialog_runner.h"

#include <QApplication>

#include "custom/types_list.h"
#include "custom/ui/types_dialog.h"
#include "edit/type_layout.h"
#include "edit/ui/customize_sheet_dialog.h"

namespace window_ui {
namespace {

using custom::TypeSection;

// The sheet's record of one page and the type's flags for new or existing
// issues name the same eight sections.
constexpr std::pair<TypeSection, int CustomizeParameters::*> kSections[] = {
    {TypeSection::Priority, &CustomizeParameters::priority},
    {TypeSection::CleanupRollForward, &CustomizeParameters::cleanupRollForward},
    {TypeSection::Document, &CustomizeParameters::document},
    {TypeSection::Description, &CustomizeParameters::description},
    {TypeSection::Resolution, &CustomizeParameters::resolution},
    {TypeSection::Status, &CustomizeParameters::status},
    {TypeSection::Calendar, &CustomizeParameters::calendar},
    {TypeSection::Reminder, &CustomizeParameters::reminder},
};

// Shown over the type editor that asked for it (the active modal window).
class LayoutSheet : public custom::TypeLayoutEditor {
 public:

  bool EditLayout(std::string_view typeId, custom::TypeSettings& settings) override {
    CustomizeParameters forNew, forExisting;
    for (const auto& [section, member] : kSections) {
      forNew.*member = settings.showNew[static_cast<int>(section)] ? 1 : 0;
      forExisting.*member = settings.showEdit[static_cast<int>(section)] ? 1 : 0;
    }
    CTaskEditCustomizeSheet sheet(&forNew, &forExisting, CTaskEditCustomizeSheet::CaptionFor(typeId));
    edit_ui::CustomizeSheetDialog dialog(sheet, QApplication::activeModalWidget());
    if (dialog.exec() != QDialog::Accepted) return false;
    for (const auto& [section, member] : kSections) {
      settings.showNew[static_cast<int>(section)] = forNew.*member != 0;
      settings.showEdit[static_cast<int>(section)] = forExisting.*member != 0;
    }
    return true;
  }
};

}  // namespace

bool QtTypesDialogRunner::Run(CODE4* session, const std::string& country) {
  custom::CKXTaskTypes model(session, country);
  model.OnInitDialog();
  LayoutSheet sheet;
  custom_ui::TypesDialog dialog(model, &sheet, parent_);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace window_ui

/*
 * Opens the modal dialog for one of a view's four values. Each case builds a model from the
 * current text, runs the dialog, and on OK writes the model's result back into value. Cancel
 * leaves value as it was and returns false.
 */
#include "custom/ui/view_value_editors.h"

#include "custom/ui/view_columns_dialog.h"
#include "custom/ui/view_filter_dialog.h"
#include "custom/ui/view_levels_dialog.h"
#include "custom/view_edit_columns.h"
#include "custom/view_edit_grouping.h"
#include "custom/view_edit_sort.h"

namespace custom_ui {

namespace {

// Runs Dialog modally on the model; the result is true only when the user pressed OK.
template <typename Model, typename Dialog>
bool RunModel(Model& model, QWidget* parent) {
  Dialog dialog(model, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool QtViewValueEditors::Edit(custom::ViewValue which, std::string& value) {
  switch (which) {
    case custom::ViewValue::Filter: {
      // Without a filter model maker the filter cannot be edited, so the call returns as if
      // cancelled.
      if (!makeFilterModel_) return false;
      custom::ViewFilterModel model = makeFilterModel_();
      model.Load(value);
      ViewFilterDialog dialog(model, codeBase_, parent_);
      if (dialog.exec() != QDialog::Accepted) return false;
      value = model.Result();
      return true;
    }
    case custom::ViewValue::Grouping: {
      custom::CKXTaskViewEditGrouping model(value);
      // Grouping and sort both use the levels dialog through the shared ViewLevelsEditor
      // interface.
      if (!RunModel<custom::ViewLevelsEditor, ViewLevelsDialog>(model, parent_)) return false;
      value = model.Result();
      return true;
    }
    case custom::ViewValue::Sort: {
      custom::CKXTaskViewEditSort model(value);
      if (!RunModel<custom::ViewLevelsEditor, ViewLevelsDialog>(model, parent_)) return false;
      value = model.Result();
      return true;
    }
    case custom::ViewValue::Columns: {
      custom::CKXTaskViewEditColumns model(value);
      if (!RunModel<custom::CKXTaskViewEditColumns, ViewColumnsDialog>(model, parent_)) return false;
      value = model.Result();
      return true;
    }
  }
  // Reached only for a value outside the four enumerators.
  return false;
}

}  // namespace custom_ui

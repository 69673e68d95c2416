#pragma once
// The value editors of the view editor and of a tab's Set Filter, Grouping,
// Sort and Columns commands, each shown as its modal dialog.

#include <functional>
#include <string>

#include "custom/view_edit.h"
#include "custom/view_filter_model.h"

class QWidget;
struct CODE4;

namespace custom_ui {

class QtViewValueEditors : public custom::ViewValueEditors {
 public:
  // Makes the filter dialog's model with the client file's types, users and
  // documents (not yet loaded with a filter).
  using FilterModelMaker = std::function<custom::ViewFilterModel()>;

  // `codeBase` checks filters on OK (may be null); `parent` may be null.
  QtViewValueEditors(QWidget* parent, FilterModelMaker makeFilterModel, CODE4* codeBase)
      : parent_(parent), makeFilterModel_(std::move(makeFilterModel)), codeBase_(codeBase) {}

  bool Edit(custom::ViewValue which, std::string& value) override;
  void SetParent(QWidget* parent) { parent_ = parent; }

 private:
  QWidget* parent_;
  FilterModelMaker makeFilterModel_;
  CODE4* codeBase_;
};

}  // namespace custom_ui

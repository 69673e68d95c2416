#pragma once
// CNSFlexDialog: a resizable dialog whose registered controls keep their
// places by near and far fractions (grid/flex_layout.h). Controls are laid out
// by absolute geometry at the dialog's first size; AddFlexConstraint
// registers one. The dialog's smallest size is that first size.

#include <QDialog>
#include <QPointer>
#include <map>

#include "grid/flex_layout.h"

namespace grid::ui {

class CNSFlexDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CNSFlexDialog(QWidget* parent = nullptr);

  // Registers `control` with its current geometry. Call after the controls
  // have their places at the dialog's base size.
  void AddFlexConstraint(QWidget* control, FlexConstraint constraint);
  void AddFlexConstraint(QWidget* control, double nearX, double farX, double nearY, double farY);
  // Fixes the base size to the current size (done on the first show otherwise).
  void SetFlexBase();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Relayout();
  FlexLayout layout_;
  std::map<int, QPointer<QWidget>> controls_;
  int nextId_ = 1;
  bool based_ = false;
};

}  // namespace grid::ui

#include "grid/ui/flex_dialog.h"

#include <QResizeEvent>

namespace grid::ui {

CNSFlexDialog::CNSFlexDialog(QWidget* parent) : QDialog(parent) { setSizeGripEnabled(true); }

void CNSFlexDialog::SetFlexBase() {
  layout_.SetBaseSize(width(), height());
  setMinimumSize(size());
  based_ = true;
}

void CNSFlexDialog::AddFlexConstraint(QWidget* control, FlexConstraint constraint) {
  if (!control) return;
  if (!based_) SetFlexBase();
  QRect g = control->geometry();
  int id = nextId_++;
  layout_.Add(id, {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}, constraint);
  controls_[id] = control;
}

void CNSFlexDialog::AddFlexConstraint(QWidget* control, double nearX, double farX, double nearY, double farY) {
  AddFlexConstraint(control, FlexConstraint{nearX, farX, nearY, farY});
}

void CNSFlexDialog::showEvent(QShowEvent* event) {
  if (!based_) SetFlexBase();
  QDialog::showEvent(event);
  Relayout();
}

void CNSFlexDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Relayout();
}

void CNSFlexDialog::Relayout() {
  if (!based_) return;
  for (const auto& [id, control] : controls_) {
    if (!control) continue;
    FlexRect r = layout_.Place(id, width(), height());
    control->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
}

}  // namespace grid::ui

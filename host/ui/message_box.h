#pragma once
// A message box of the host's kind (button set, icon and default button from
// the MB_* bits) as a QMessageBox, and the mapping of its answer to ID*.

#include <memory>
#include <string>

#include <QMessageBox>

namespace host::ui {

// Builds the box without showing it (tests inspect it, the host execs it).
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const std::string& text, unsigned type,
                                            const std::string& caption);
// The ID* answer of a finished box; IDCANCEL (or IDNO/IDOK for sets without
// Cancel) when it was closed without a button.
int AnswerOf(const QMessageBox& box, unsigned type);

}  // namespace host::ui

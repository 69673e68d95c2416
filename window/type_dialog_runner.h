#pragma once
// Runs the Issue Types dialog (Customize Types) for an Issues window. The
// desktop shows the dialog (window/ui/type_dialog_runner.h); tests answer it.

#include <string>

struct CODE4;

class IssueTypesDialogRunner {
 public:
  virtual ~IssueTypesDialogRunner() = default;
  // Runs the dialog on the client file's session (its tables TS and SH) with
  // the client file's country; true on OK (the dialog stored the catalogue
  // and moved the issues of renamed types itself).
  virtual bool Run(CODE4* session, const std::string& country) = 0;
};

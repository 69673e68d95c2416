#pragma once
// An issue's history on screen: one row per entry, newest first, with who
// made the change, when (UTC), what was done and each changed field's value
// before and after. The editor's History page and the grid's Issue History
// window show it.

#include <memory>
#include <string>

#include <QDialog>
#include <QTreeWidget>

struct DATA4;

namespace history_ui {

class IssueHistoryView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit IssueHistoryView(QWidget* parent = nullptr);
  // Reads the history of the issue `kxguid` of the table `issues` again.
  void ShowIssue(DATA4* issues, const std::string& kxguid);
};

// A window with the history of one issue ("Issue History - <number>").
std::unique_ptr<QDialog> MakeIssueHistoryDialog(DATA4* issues, const std::string& kxguid, const std::string& number,
                                                QWidget* parent);

}  // namespace history_ui

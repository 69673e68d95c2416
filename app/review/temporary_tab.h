#pragma once
// The temporary tab of the Issues window: the rows of a search ("Search:
// words") or of the current view narrowed by a click in the overview ("Open
// Items - Assignee: Maria de Vries"), in the view's columns, with the words
// found highlighted in the subject. One click on the tab's close button
// closes it and the view's own tab shows again.

#include <QWidget>
#include <string>
#include <vector>

#include "app/issue_list.h"

class QLabel;
class QStandardItemModel;
class QTabBar;
class QTableView;

namespace app::review {

// The item role that holds the spans of a subject cell to highlight, as a
// list of QPoint(begin, length) in characters of the cell's text.
inline constexpr int kHighlightRole = Qt::UserRole + 41;

class TemporaryTab : public QWidget {
  Q_OBJECT
 public:
  explicit TemporaryTab(QWidget* parent = nullptr);

  // Shows `listing` under `caption`; `highlight` are the folded words to mark
  // in the subject column. `note` says what the rows are ("3 issues found").
  void Show(const QString& caption, const IssueListing& listing, const std::vector<std::string>& highlight,
            const QString& note);

  QString Caption() const;
  QTabBar* Bar() const { return bar_; }
  QTableView* Table() const { return table_; }
  QStandardItemModel* Rows() const { return model_; }
  // The close button on the tab, as the user clicks it.
  QWidget* CloseButton() const;

 signals:
  void Closed();

 private:
  QTabBar* bar_;
  QLabel* note_;
  QTableView* table_;
  QStandardItemModel* model_;
};

}  // namespace app::review

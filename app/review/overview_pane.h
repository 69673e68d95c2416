#pragma once
// The Issues Overview pane: the outstanding issues of the current view (and
// the selected documents) as four charts. A click on a bar or slice asks for
// the view narrowed to those issues.

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "app/issue_overview.h"

class QChartView;
class QLabel;

namespace app::review {

class OverviewPane : public QWidget {
  Q_OBJECT
 public:
  explicit OverviewPane(QWidget* parent = nullptr);

  // Shows the counts (nullopt: no view to count, with `why`).
  void Show(const std::optional<IssueOverview>& overview, const QString& why = {});
  const std::optional<IssueOverview>& Overview() const { return overview_; }
  QChartView* Chart(OverviewChart chart) const { return views_[static_cast<std::size_t>(chart)]; }
  QLabel* Summary() const { return summary_; }
  // Where bar `index` of a bar chart is drawn, in its chart view's coordinates.
  QPoint BarPoint(OverviewChart chart, int index) const;

 signals:
  // The user clicked the bar or slice `key` of `chart`, labelled `label`.
  void BarClicked(app::OverviewChart chart, const QString& key, const QString& label);

 private:
  QLabel* summary_;
  std::array<QChartView*, 4> views_{};
  std::optional<IssueOverview> overview_;
};

}  // namespace app::review

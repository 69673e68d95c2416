#include "app/review/overview_pane.h"

#include <QAbstractBarSeries>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/review/overview_charts.h"

namespace app::review {
namespace {

constexpr std::array<OverviewChart, 4> kCharts = {OverviewChart::Assignee, OverviewChart::Type, OverviewChart::Status,
                                                  OverviewChart::Ageing};

const char* ChartName(OverviewChart chart) {
  switch (chart) {
    case OverviewChart::Assignee: return "overviewAssignee";
    case OverviewChart::Type: return "overviewType";
    case OverviewChart::Status: return "overviewStatus";
    case OverviewChart::Ageing: break;
  }
  return "overviewAge";
}

}  // namespace

OverviewPane::OverviewPane(QWidget* parent) : QWidget(parent), summary_(new QLabel(this)) {
  setObjectName("issuesOverview");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  summary_->setObjectName("overviewSummary");
  summary_->setWordWrap(true);
  layout->addWidget(summary_);
  auto* grid = new QGridLayout;
  for (OverviewChart chart : kCharts) {
    auto* view = new QChartView(this);
    view->setObjectName(ChartName(chart));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(260, 200);
    const int at = static_cast<int>(chart);
    views_[static_cast<std::size_t>(at)] = view;
    grid->addWidget(view, at / 2, at % 2);
  }
  layout->addLayout(grid, 1);
  Show(std::nullopt, "No view to count");
}

void OverviewPane::Show(const std::optional<IssueOverview>& overview, const QString& why) {
  overview_ = overview;
  if (!overview) {
    summary_->setText(why);
  } else {
    const QString view = QString::fromStdString(overview->viewName.empty() ? overview->viewId : overview->viewName);
    summary_->setText(QString("%1: %2 outstanding %3 (click a bar to narrow the tab)")
                          .arg(view)
                          .arg(overview->outstanding)
                          .arg(overview->outstanding == 1 ? "issue" : "issues"));
  }
  for (OverviewChart which : kCharts) {
    QChartView* view = Chart(which);
    QChart* old = view->chart();
    QChart* chart = overview ? MakeOverviewChart(*overview, which,
                                                 [this, which](const std::string& key) {
                                                   QString label;
                                                   for (const OverviewBar& bar : overview_->Bars(which))
                                                     if (bar.key == key) label = QString::fromStdString(bar.label);
                                                   emit BarClicked(which, QString::fromStdString(key), label);
                                                 })
                             : new QChart;
    view->setChart(chart);
    delete old;  // setChart hands the old chart back to the caller
  }
}

QPoint OverviewPane::BarPoint(OverviewChart which, int index) const {
  QChartView* view = Chart(which);
  QChart* chart = view->chart();
  if (!overview_ || chart->series().isEmpty()) return {};
  const auto& bars = overview_->Bars(which);
  if (index < 0 || index >= static_cast<int>(bars.size())) return {};
  // Bars lie across the chart, the first at the top (see MakeOverviewChart).
  const int row = static_cast<int>(bars.size()) - 1 - index;
  const QPointF middle(static_cast<qreal>(bars[static_cast<std::size_t>(index)].count) / 2.0, row);
  const QPointF inChart = chart->mapToPosition(middle, chart->series().front());
  return view->mapFromScene(chart->mapToScene(inChart));
}

}  // namespace app::review

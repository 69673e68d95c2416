#include "app/review/overview_charts.h"

#include <QBarCategoryAxis>
#include <QHorizontalBarSeries>
#include <algorithm>
#include <QBarSet>
#include <QChart>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

namespace app::review {

QChart* MakeOverviewChart(const IssueOverview& overview, OverviewChart which,
                          std::function<void(const std::string& key)> clicked) {
  auto* chart = new QChart;
  chart->setTitle(QString::fromUtf8(OverviewChartTitle(which)));
  chart->legend()->setVisible(which == OverviewChart::Status);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->setMargins(QMargins(4, 4, 4, 4));
  const std::vector<OverviewBar>& bars = overview.Bars(which);
  std::vector<std::string> keys;
  for (const OverviewBar& bar : bars) keys.push_back(bar.key);

  if (which == OverviewChart::Status) {
    auto* pie = new QPieSeries(chart);
    for (const OverviewBar& bar : bars) {
      QPieSlice* slice = pie->append(QString("%1 (%2)").arg(QString::fromStdString(bar.label)).arg(bar.count),
                                     static_cast<qreal>(bar.count));
      slice->setProperty("key", QString::fromStdString(bar.key));
    }
    if (clicked)
      QObject::connect(pie, &QPieSeries::clicked, chart, [clicked](QPieSlice* slice) {
        clicked(slice->property("key").toString().toStdString());
      });
    chart->addSeries(pie);
    return chart;
  }

  // Bars lie across the chart, the names on the left where they have room,
  // the first bar at the top.
  auto* set = new QBarSet("Outstanding");
  QStringList categories;
  long most = 0;
  for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
    *set << static_cast<qreal>(bar->count);
    categories << QString::fromStdString(bar->label);
    most = std::max(most, bar->count);
  }
  std::reverse(keys.begin(), keys.end());
  auto* series = new QHorizontalBarSeries(chart);
  series->append(set);
  series->setLabelsVisible(true);
  series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
  chart->addSeries(series);
  auto* names = new QBarCategoryAxis(chart);
  names->append(categories);
  chart->addAxis(names, Qt::AlignLeft);
  series->attachAxis(names);
  auto* counts = new QValueAxis(chart);
  counts->setRange(0, static_cast<qreal>(std::max<long>(most, 1)));
  counts->setLabelFormat("%d");
  counts->applyNiceNumbers();
  chart->addAxis(counts, Qt::AlignBottom);
  series->attachAxis(counts);
  if (clicked)
    QObject::connect(series, &QHorizontalBarSeries::clicked, chart, [clicked, keys](int index, QBarSet*) {
      if (index >= 0 && index < static_cast<int>(keys.size())) clicked(keys[static_cast<std::size_t>(index)]);
    });
  return chart;
}

}  // namespace app::review

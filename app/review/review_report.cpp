#include "app/review/review_report.h"

#include <QChart>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <filesystem>
#include <map>
#include <memory>

#include "app/client_session.h"
#include "app/client_views.h"
#include "app/issue_overview.h"
#include "app/review/overview_charts.h"
#include "custom/column_names.h"
#include "custom/issue_types.h"
#include "history/history_verify.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "store/issue_record.h"
#include "store/rich_text.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"

namespace app::review {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* kReportColumns = "id;subject;assignedto;status;dueon;";

// What a report shows of an issue beyond the listing's one-line cells.
struct IssueTexts {
  std::string types, description, resolution;
};

// Draws pages top to bottom: text in lines that break between words, a new
// page when the next line does not fit, the header and footer on each page.
class PageWriter {
 public:
  PageWriter(QPdfWriter& writer, QPainter& painter, QString client)
      : writer_(writer), painter_(painter), client_(std::move(client)) {
    area_ = QRectF(QPointF(0, 0), writer_.pageLayout().paintRectPixels(writer_.resolution()).size());
    StartPage();
  }

  double Width() const { return area_.width(); }
  double Remaining() const { return bottom_ - y_; }
  int Pages() const { return page_; }

  void NewPage() {
    writer_.newPage();
    StartPage();
  }

  // Text in `font`, wrapped to the width less `indent`.
  void Text(const QString& text, QFont font, double indent = 0, double after = 2, QColor colour = Qt::black) {
    // Without ligatures: the text copied or extracted from the PDF reads as typed.
    font.setStyleStrategy(QFont::PreferNoShaping);
    const QStringList paragraphs = text.split('\n');
    for (const QString& paragraph : paragraphs) {
      QTextLayout layout(paragraph.isEmpty() ? QString(" ") : paragraph, font, painter_.device());
      layout.beginLayout();
      std::vector<QTextLine> lines;
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(Width() - indent);
        lines.push_back(line);
      }
      layout.endLayout();
      double offset = 0;
      for (QTextLine& line : lines) {
        if (y_ + line.height() > bottom_) NewPage();
        line.setPosition(QPointF(0, offset));
        painter_.setPen(colour);
        line.draw(&painter_, QPointF(indent, y_ - offset));
        offset += line.height();
        y_ += line.height();
      }
    }
    y_ += after;
  }

  void Space(double height) { y_ = std::min(bottom_, y_ + height); }
  void Rule() {
    if (y_ + 4 > bottom_) NewPage();
    painter_.setPen(QPen(QColor(160, 160, 160), 0.5));
    painter_.drawLine(QPointF(0, y_), QPointF(Width(), y_));
    y_ += 4;
  }
  // A block that must start on a page with at least `height` left.
  void Need(double height) {
    if (Remaining() < height) NewPage();
  }
  QRectF Take(double height) {
    Need(height);
    QRectF rect(0, y_, Width(), height);
    y_ += height;
    return rect;
  }

 private:
  void StartPage() {
    ++page_;
    QFont small("Sans", 8);
    painter_.setFont(small);
    painter_.setPen(QColor(90, 90, 90));
    const double line = QFontMetricsF(small, painter_.device()).height();
    painter_.drawText(QRectF(0, 0, Width(), line), Qt::AlignLeft, client_);
    painter_.drawText(QRectF(0, 0, Width(), line), Qt::AlignRight, "Issues Report");
    painter_.drawText(QRectF(0, area_.height() - line, Width(), line), Qt::AlignLeft, client_);
    painter_.drawText(QRectF(0, area_.height() - line, Width(), line), Qt::AlignRight, QString("Page %1").arg(page_));
    y_ = line * 2;
    bottom_ = area_.height() - line * 2;
  }

  QPdfWriter& writer_;
  QPainter& painter_;
  QString client_;
  QRectF area_;
  double y_ = 0, bottom_ = 0;
  int page_ = 0;
};

std::string TypeNames(const std::map<std::string, std::string>& names, DATA4* ts) {
  const std::string raw = GetIssueFieldText(ts, "type");
  std::vector<std::string> ids;
  if (raw == custom::kMultipleTypes) ids = custom::GetChosenIssueTypes(GetIssueFieldText(ts, "exinfo", false));
  else if (!raw.empty()) ids.push_back(raw);
  if (ids.empty()) return std::string(custom::kNoneTypeName);
  std::string text;
  for (const std::string& id : ids) {
    auto it = names.find(user_text::ToUpper(id));
    text += (text.empty() ? "" : ", ") + (it == names.end() ? id : it->second);
  }
  return text;
}

std::string MemoText(DATA4* ts, const char* name) {
  std::string text = GetIssueFieldText(ts, name, false);
  RtfToPlainText(text);
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return user_text::Trim(out);
}

void DrawCharts(PageWriter& pages, QPainter& painter, const IssueOverview& overview) {
  QFont heading("Sans", 14, QFont::Bold);
  pages.Text("Issues Overview", heading, 0, 4);
  pages.Text(QString("%1 outstanding %2 (not completed, not cleared)")
                 .arg(overview.outstanding)
                 .arg(overview.outstanding == 1 ? "issue" : "issues"),
             QFont("Sans", 9), 0, 8);
  // One chart across the page in each of four rows: the names of users,
  // types and ages need the width.
  const double gap = 8;
  const double full = pages.Width();
  const double half = (full - gap) / 2;
  const double rowHeight = (pages.Remaining() - 4 * gap) / 4;
  struct Place {
    OverviewChart chart;
    int row, column, span;
  };
  const Place places[] = {{OverviewChart::Assignee, 0, 0, 2},
                          {OverviewChart::Type, 1, 0, 2},
                          {OverviewChart::Status, 2, 0, 2},
                          {OverviewChart::Ageing, 3, 0, 2}};
  const QRectF band = pages.Take(4 * (rowHeight + gap));
  for (const Place& place : places) {
    const double width = place.span == 2 ? full : half;
    const QRectF target(place.column * (half + gap), band.top() + place.row * (rowHeight + gap), width, rowHeight);
    QGraphicsScene scene;
    QChart* chart = MakeOverviewChart(overview, place.chart);
    scene.addItem(chart);  // the scene owns it
    // Laid out at screen size, then scaled to the page: the fonts keep
    // their proportion to the bars.
    const double scale = 1.8;
    const QSizeF size(width * scale, rowHeight * scale);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    scene.render(&painter, target, scene.sceneRect());
  }
}

}  // namespace

bool WriteReviewReport(ClientSession& session, const ListRequest& request, const std::string& path,
                       std::string& error, ReportSummary* summary) {
  std::map<std::string, std::string> typeNames;
  {
    auto views = LoadClientViews(session, error);
    if (!views) return false;
    for (const custom::TypeListItem& t : custom::ListIssueTypes(views->shared))
      typeNames[user_text::ToUpper(t.id)] = t.name;
  }
  const auto overview = ComputeOverview(session, request, error);
  if (!overview) return false;

  std::map<long, IssueTexts> texts;
  ListRequest issues = request;
  issues.columns = kReportColumns;
  issues.accept = [&](DATA4* ts) {
    if (request.accept && !request.accept(ts)) return false;
    texts[d4recno(ts)] = IssueTexts{TypeNames(typeNames, ts), MemoText(ts, "desc"), MemoText(ts, "resolution")};
    return true;
  };
  const auto listing = ListIssues(session, issues, error);
  if (!listing) return false;

  // Written beside the target and moved over it when complete: a failed
  // report leaves no half-written file behind.
  QSaveFile file(Q(path));
  if (!file.open(QIODevice::WriteOnly)) {
    error = "cannot write " + path + ": " + file.errorString().toStdString();
    return false;
  }
  const QString client = QFileInfo(Q(session.BasePath())).fileName();
  int pageCount = 0;
  {
    QPdfWriter writer(&file);
    writer.setTitle("Issues Report - " + client);
    writer.setCreator("Papyrel");
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
    QPainter painter(&writer);
    PageWriter pages(writer, painter, client);

    // The cover.
    pages.Space(160);
    pages.Text("Issues Report", QFont("Sans", 26, QFont::Bold), 0, 16);
    QFont big("Sans", 14);
    pages.Text(client, QFont("Sans", 18), 0, 12);
    const auto yearEnd = session.Frame().GetYearEnd();
    pages.Text("Year end: " + (yearEnd ? Q(platform::KXFormatDateTime(*yearEnd, 2)) : QString("(none)")), big, 0, 6);
    pages.Text("View: " + Q(listing->viewName.empty() ? listing->viewId : listing->viewName), big, 0, 6);
    pages.Text("Date: " + Q(platform::KXFormatDateTime(platform::NowLocal(), 2)), big, 0, 6);
    pages.Text(QString("Issues: %1").arg(listing->rows.size()), big, 0, 6);
    if (!listing->filter.empty()) pages.Text("Filter: " + Q(listing->filter), QFont("Sans", 9), 0, 6, QColor(90, 90, 90));
    bool whole = false;
    const std::string seal = history::HistorySeal(session.Issues(), whole);
    if (!seal.empty())
      pages.Text("History seal: " + Q(seal) + (whole ? QString() : QString(" (the chain is broken: run verify)")),
                 QFont("Sans", 8), 0, 6, QColor(90, 90, 90));

    pages.NewPage();
    DrawCharts(pages, painter, *overview);

    pages.NewPage();
    QFont heading("Sans", 14, QFont::Bold);
    QFont group("Sans", 11, QFont::Bold);
    QFont title("Sans", 10, QFont::Bold);
    QFont body("Sans", 9);
    QFont label("Sans", 8);
    pages.Text("Issues", heading, 0, 6);
    if (listing->rows.empty()) pages.Text("(no issues in this view)", body);
    auto column = [&](const std::string& key) {
      for (std::size_t i = 0; i < listing->keys.size(); ++i)
        if (listing->keys[i] == key) return i;
      return listing->keys.size();
    };
    const std::size_t id = column("id"), subject = column("subject"), assignee = column("assignedto"),
                      status = column("status"), due = column("dueon");
    std::vector<std::string> lastGroups;
    for (std::size_t r = 0; r < listing->rows.size(); ++r) {
      const auto& cells = listing->rows[r];
      const auto& groups = listing->groups[r];
      for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g < lastGroups.size() && lastGroups[g] == groups[g]) continue;
        const std::string name = custom::GetColumnDisplayStringFromColumnString(listing->groupKeys[g]);
        pages.Need(80);
        pages.Space(4);
        pages.Text(Q((name.empty() ? listing->groupKeys[g] : name) + ": " + (groups[g].empty() ? "(none)" : groups[g])),
                   group, 12.0 * static_cast<double>(g), 4, QColor(30, 60, 120));
        lastGroups.assign(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(g) + 1);
        lastGroups.resize(groups.size());
      }
      const IssueTexts& more = texts[listing->recnos[r]];
      const double indent = 12.0 * static_cast<double>(groups.size());
      pages.Need(60);
      pages.Rule();
      pages.Text(Q(cells[id].text + "  " + cells[subject].text), title, indent, 2);
      pages.Text(Q("Types: " + more.types + "    Assigned to: " + cells[assignee].text + "    Status: " +
                   cells[status].text + "    Due: " + (cells[due].text.empty() ? "(none)" : cells[due].text)),
                 label, indent, 3, QColor(60, 60, 60));
      if (!more.description.empty()) pages.Text(Q(more.description), body, indent, 3);
      if (!more.resolution.empty()) pages.Text(Q("Resolution: " + more.resolution), body, indent, 3);
      pages.Space(4);
    }
    pageCount = pages.Pages();
    painter.end();
  }
  if (!file.commit()) {
    error = "cannot write " + path + ": " + file.errorString().toStdString();
    return false;
  }
  if (summary) *summary = ReportSummary{static_cast<long>(listing->rows.size()), pageCount};
  return true;
}

}  // namespace app::review

#include "app/review/report_command.h"

#include <QApplication>
#include <memory>
#include <ostream>

#include "app/client_session.h"
#include "app/commands.h"
#include "app/review/review_report.h"

namespace app {
namespace {

int Fail(std::ostream& err, std::string line) {
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  err << kProgramName << ": " << line << '\n';
  return 1;
}

}  // namespace

int ReportCommand(const ReportOptions& options, std::ostream& out, std::ostream& err) {
  if (options.output.empty()) return Fail(err, "--output needs the PDF file to write");
  std::string error;
  auto session = ClientSession::Open(options.base, options.user, error);
  if (!session) return Fail(err, error);

  // The charts and pages are drawn without a display.
  std::unique_ptr<QApplication> application;
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "papyrel-issues";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QApplication>(argc, argv);
  }
  ListRequest request;
  if (!options.view.empty()) request.viewId = options.view;
  request.document = options.document;
  review::ReportSummary summary;
  if (!review::WriteReviewReport(*session, request, options.output, error, &summary)) return Fail(err, error);
  out << "wrote " << options.output << ": " << summary.issues << (summary.issues == 1 ? " issue, " : " issues, ")
      << summary.pages << (summary.pages == 1 ? " page" : " pages") << '\n';
  return 0;
}

}  // namespace app

#pragma once
// The review report: a PDF written with Qt's own PDF writer. A cover (the
// client, its year end, the view, the date), the overview's four charts, then
// the issues of the view grouped and ordered as the view groups and orders
// them, each with its number, subject, types, assignee, status, due date,
// description (plain text) and resolution. Every page carries the client's
// name and its page number. The desktop's File > Print Issues Report... and
// `papyrel-issues report` both call WriteReviewReport.
//
// Needs a QApplication (the charts are graphics items).

#include <string>

#include "app/issue_list.h"

namespace app {
class ClientSession;
}

namespace app::review {

struct ReportSummary {
  long issues = 0;
  int pages = 0;
};

// Writes the report of `request`'s view to `path`. False, with a one-line
// `error`, when the view does not list (as ListIssues says) or the file
// cannot be written; nothing is written then, and nothing stored changes.
bool WriteReviewReport(ClientSession& session, const ListRequest& request, const std::string& path,
                       std::string& error, ReportSummary* summary = nullptr);

}  // namespace app::review

// The clipboard and export of the issue grid in the real main window, on a
// sample client file, driven as a user drives it: a click on a row, Ctrl+C,
// Ctrl+V; what other programs read from the clipboard; the pasted copies
// read back with papyrel-issues list and from the event log; the exported
// CSV and workbook read back by python3.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <json/json.h>

#include "app/client_session.h"
#include "app/desktop/main_window.h"
#include "grid/export.h"
#include "grid/record_clipboard.h"
#include "grid/ui/export_dialog.h"
#include "grid/ui/grid_item_model.h"
#include "tests/app/run_program.h"
#include "tests/app/sample_client_test.h"
#include "tests/support/recording_services.h"
#include "tests/support/run_python.h"
#include "tests/support/suite_scripting.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"
#include "xbase/codebase/codebase.h"

namespace {

constexpr const char* kPaster = "mvries";
constexpr const char* kDescription = "First line of the finding\nSecond line, \"quoted\"\nThird\tline";

class ClipboardAcceptanceTest : public app_test::SampleClientTest {
 protected:
  static void SetUpTestSuite() { testing_support::LoadSuiteScripting(); }
  static void TearDownTestSuite() { testing_support::ForgetSuiteClientFile(); }

  void SetUp() override {
    app_test::SampleClientTest::SetUp();
    // The copied issue: someone else's, with a description of three lines,
    // a due date and a percentage.
    const Json::Value issues = List();
    for (const Json::Value& issue : issues)
      if (issue["createdby"].asString() != "Mary-Ann de Vries" && issue["status"].asString() != "Completed") {
        number = issue["id"].asString();
        break;
      }
    ASSERT_FALSE(number.empty());
    const app_test::ProgramResult edit =
        Run({"edit", base, number, "--user", kPaster, "--description", kDescription, "--due", "2027-03-31",
             "--status", "I", "--percent", "40", "--subject", "Copied finding"});
    ASSERT_EQ(edit.status, 0) << edit.err;
    std::filesystem::remove(base + "events.jsonl");

    // As papyrel's main builds it: the model of the signed-in user, the
    // scripting library told of the opened file, the main window.
    model = std::make_unique<app::MainWindowModel>(kPaster);
    model->SetFileOpenedHandler(
        [](const std::string& opened) { testing_support::SuiteScripting()->SetClientFile(opened); });
    window = std::make_unique<app::desktop::MainWindow>(*model);
    std::string error;
    ASSERT_TRUE(window->OpenClientFile(QString::fromStdString(base), &error)) << error;
    window->resize(1200, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    view = window->Issues()->CurrentGridView();
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    window.reset();
    model.reset();
    app_test::SampleClientTest::TearDown();
  }

  app_test::ProgramResult Run(const std::vector<std::string>& args) {
    return app_test::RunProgram(app_test::IssuesProgram(), args, scratch.path());
  }
  Json::Value List() {
    const app_test::ProgramResult list = Run({"list", base, "--format", "json", "--user", kPaster});
    EXPECT_EQ(list.status, 0) << list.err;
    Json::Value value;
    std::istringstream(list.out) >> value;
    return value;
  }
  int Column(const std::string& field) {
    grid::CBrowse& grid = view->Grid();
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      if (grid.GetColumn(c)->GetFieldName() == field) return c;
    return -1;
  }
  long PositionOfNumber(const std::string& wanted) {
    grid::CBrowse& grid = view->Grid();
    const int column = Column("id");
    for (long p = 0; p < grid.GetRowCount(); ++p)
      if (grid.GetCellText(p, column) == wanted) return p;
    return grid::kNoRow;
  }
  // A click on the subject cell of the issue, scrolled into view first.
  void ClickIssue(const std::string& wanted) {
    const long position = PositionOfNumber(wanted);
    ASSERT_NE(position, grid::kNoRow) << wanted;
    const QModelIndex cell = view->Model().IndexOf(position, Column("subject"));
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
  }

  testing_support::TempDir scratch;
  testing_support::ScopedRecordingServices services;
  std::string number;
  std::unique_ptr<app::MainWindowModel> model;
  std::unique_ptr<app::desktop::MainWindow> window;
  window_ui::TaskGridView* view = nullptr;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

TEST_F(ClipboardAcceptanceTest, CtrlCGivesOtherProgramsTextAndHtmlAndCtrlVPastesACopy) {
  const Json::Value before = List();
  ClickIssue(number);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);

  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  for (const char* format : {grid::kRecordsFormat, grid::kLineNumbersFormat, "text/plain", "text/html"})
    EXPECT_TRUE(mime->hasFormat(format)) << format;

  // Plain text: the shown columns' captions, then the row, tab-separated;
  // the three-line description whole, quoted.
  const std::string text = mime->text().toStdString();
  grid::CBrowse& grid = view->Grid();
  std::string captions;
  for (int c = 0; c < grid.GetColumnCount(); ++c) captions += (c ? "\t" : "") + grid.GetColumn(c)->GetCaption();
  ASSERT_EQ(text.substr(0, captions.size() + 1), captions + "\n");
  const std::vector<std::string> header = Split(captions, '\t');
  EXPECT_NE(std::find(header.begin(), header.end(), "Subject"), header.end());
  EXPECT_NE(text.find("\tCopied finding\t"), std::string::npos) << text;
  EXPECT_NE(text.find("\"First line of the finding\nSecond line, \"\"quoted\"\"\nThird\tline\""), std::string::npos)
      << text;
  // HTML: a table with the captions as header cells and the texts escaped.
  const std::string html = mime->html().toStdString();
  EXPECT_NE(html.find("<table>"), std::string::npos);
  EXPECT_NE(html.find("<th>Subject</th>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td>Copied finding</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("First line of the finding<br>Second line, &quot;quoted&quot;<br>"), std::string::npos) << html;

  const long rows = grid.GetRowCount();
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(services.MessageBoxes().empty()) << services.MessageBoxes().front().text;
  EXPECT_EQ(grid.GetRowCount(), rows + 1);

  // Read back by the command line: a copy with the next number, the paster
  // as creator, the copied contents; the original unchanged.
  const Json::Value after = List();
  ASSERT_EQ(after.size(), before.size() + 1);
  int highest = 0;
  for (const Json::Value& issue : before) highest = std::max(highest, std::atoi(issue["id"].asCString()));
  std::vector<Json::Value> copies;
  for (const Json::Value& issue : after)
    if (issue["subject"].asString() == "Copied finding") copies.push_back(issue);
  ASSERT_EQ(copies.size(), 2u);
  const Json::Value& original = copies[0]["id"].asString() == number ? copies[0] : copies[1];
  const Json::Value& copy = copies[0]["id"].asString() == number ? copies[1] : copies[0];
  EXPECT_EQ(copy["id"].asString(), std::to_string(highest + 1));
  EXPECT_EQ(copy["createdby"].asString(), "Mary-Ann de Vries");
  EXPECT_NE(original["createdby"].asString(), "Mary-Ann de Vries");
  for (const char* same : {"desc", "dueon", "status", "percent", "type", "assignedto", "priority", "docid"})
    EXPECT_EQ(copy[same], original[same]) << same;
  EXPECT_NE(copy["createdon"], original["createdon"]);

  // Its own identity, and the created event in the event log.
  DATA4* issues = model->Session()->Issues();
  std::map<std::string, std::string> guids;  // number -> kxguid
  for (int rc = d4top(issues); rc == 0 && !d4eof(issues); rc = d4skip(issues, 1))
    if (std::string(f4trmstr(d4field(issues, "subject"))) == "Copied finding")
      guids[f4trmstr(d4field(issues, "id"))] = f4trmstr(d4field(issues, "kxguid"));
  ASSERT_EQ(guids.size(), 2u);
  const std::string copyGuid = guids[copy["id"].asString()];
  EXPECT_NE(guids[number], copyGuid);
  EXPECT_EQ(copyGuid.size(), 22u);
  std::istringstream log(app_test::ReadWhole(base + "events.jsonl"));
  std::vector<Json::Value> events;
  for (std::string line; std::getline(log, line);) {
    Json::Value event;
    std::istringstream(line) >> event;
    events.push_back(event);
  }
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event"].asInt(), 36);
  EXPECT_EQ(events[0]["issue"]["id"].asString(), copy["id"].asString());
  EXPECT_EQ(events[0]["issue"]["kxguid"].asString(), copyGuid);
  EXPECT_EQ(events[0]["issue"]["createdby"].asString(), kPaster);
}

// The grid's export, as its Export menu runs it once the file is chosen,
// read back by python3: the CSV keeps the whole description; the workbook
// holds the dates as date serials with a date format, the percentage as a
// number and the description whole.
TEST_F(ClipboardAcceptanceTest, ExportKeepsWholeTextsAndTheWorkbookTypesItsCells) {
  const std::string csv = scratch.File("issues.csv");
  const std::string xlsx = scratch.File("issues.xlsx");
  std::string error;
  for (const auto& [path, workbook] : {std::pair{csv, false}, std::pair{xlsx, true}})
    ASSERT_EQ(grid::ui::ExportToFile(view->Grid(), window.get(), path, workbook, error),
              static_cast<int>(grid::ExportResult::Done))
        << path << ": " << error;

  const std::string script = R"PY(
import csv, re, sys, zipfile, xml.etree.ElementTree as ET
number, description = sys.argv[1], sys.argv[2]
rows = list(csv.reader(open(sys.argv[3], newline='', encoding='utf-8')))
head = rows[0]
row = [r for r in rows[1:] if r[head.index('Number')] == number][0]
assert row[head.index('Description')] == description, row[head.index('Description')]

ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
book = zipfile.ZipFile(sys.argv[4])
strings = [''.join(t.text or '' for t in si.iter('{%s}t' % ns['m']))
           for si in ET.fromstring(book.read('xl/sharedStrings.xml')).findall('m:si', ns)]
formats = [int(xf.get('numFmtId', '0')) for xf in
           ET.fromstring(book.read('xl/styles.xml')).find('m:cellXfs', ns).findall('m:xf', ns)]
sheet = ET.fromstring(book.read('xl/worksheets/sheet1.xml'))
table = []
for r in sheet.find('m:sheetData', ns).findall('m:row', ns):
    cells = {}
    for c in r.findall('m:c', ns):
        column = re.match('[A-Z]+', c.get('r')).group(0)
        v = c.find('m:v', ns)
        value = strings[int(v.text)] if c.get('t') == 's' else (float(v.text) if v is not None else None)
        cells[column] = (c.get('t'), formats[int(c.get('s', '0'))], value)
    table.append(cells)
captions = {cell[2]: column for column, cell in table[0].items()}
row = [r for r in table[1:] if captions['Number'] in r and r[captions['Number']][2] == number][0]
kind, fmt, value = row[captions['Due On']]
assert kind is None and fmt == 14 and value == 46477.0, row[captions['Due On']]   # 2027-03-31
kind, fmt, value = row[captions['Created On']]
assert kind is None and fmt == 22 and value > 36526, row[captions['Created On']]   # after 2000
kind, fmt, value = row[captions['Percent Complete']]
assert kind is None and value == 40.0, row[captions['Percent Complete']]
kind, fmt, value = row[captions['Description']]
assert kind == 's' and value == description, row[captions['Description']]
kind, fmt, value = row[captions['Subject']]
assert kind == 's' and value == 'Copied finding'
print('ok')
)PY";
  testing_support::TempDir pyDir;
  std::string out;
  // The arguments go in through sys.argv, set at the top of the script.
  auto quoted = [](const std::string& text) {
    std::string q = "'";
    for (char c : text) {
      if (c == '\\' || c == '\'') q += '\\';
      if (c == '\n') q += "\\n";
      else if (c == '\t') q += "\\t";
      else q += c;
    }
    return q + "'";
  };
  const std::string runner = "import sys\nsys.argv = ['check', " + quoted(number) + ", " + quoted(kDescription) + ", " + quoted(csv) +
           ", " + quoted(xlsx) + "]\n" + script;
  ASSERT_EQ(testing_support::RunPython(pyDir, runner, out), 0) << out;
  EXPECT_NE(out.find("ok"), std::string::npos) << out;
}

}  // namespace

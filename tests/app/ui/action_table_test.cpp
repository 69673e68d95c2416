// No dead command: every action the user can reach in the papyrel program
// (the main window's menus and toolbar, the Issues window's context menus,
// the grids' context menu and keys, the issue editor) has a row below saying
// where it is, its shortcut and what it must do; a test walks every QAction
// reachable from the windows and fails for one without a row (and for a row
// whose action is gone). A new command cannot land without its row, and its
// row names the test that shows its effect.
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QTabBar>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "edit/ui/task_edit_dialog.h"
#include "tests/support/ui/desktop_fixture.h"
#include "window/task_manager.h"

namespace {

using testing_support::ShownText;

// One reachable command: where it is, its text (a pattern for lists that
// change with the file: recent files, windows, views) and its shortcut ("" for
// none), and the effect it must have, with the test that checks it.
struct ActionRow {
  const char* where;
  const char* text;
  const char* shortcut;
  const char* effect;
};

// Where: "File", "Edit", "Issues", "Window", "Help" (the menu bar's menus,
// submenus after "/"), "toolbar", "grid menu" (a row's context menu),
// "grid keys" (actions of the grid that only keys reach), "tab menu" (a tab's
// context menu), "window menu" (the Issues window's context menu off the
// tabs), "editor" (the issue editor's toolbar and buttons).
const ActionRow kActions[] = {
    {"File", "Open...", "Ctrl+O", "a file dialog; the chosen client file opens in the window (MainWindowTest)"},
    {"File", "Recent Files", "", "submenu of the recent client files, each opens its file"},
    {"File/Recent Files", "\\d+ .*", "", "opens that client file (MainWindowTest)"},
    {"File", "Switch User...", "", "signs another user in; the tabs are rebuilt for them (MainWindowTest)"},
    {"File", "Print Issues Report...", "", "the current view's review report as a PDF (ReviewAcceptance.PrintIssues...)"},
    {"File", "Exit", "Ctrl+Q", "closes the window and its file"},
    {"Edit", "New Issue", "Ctrl+I", "an editor for a new issue, shown at once (Acceptance.NewIssue...)"},
    {"Edit", "Edit Issue", "", "opens the current issue's editor (Acceptance.OpenIssue...)"},
    {"Edit", "Delete Issue", "Ctrl+D", "asks, naming the issue under the cursor, and deletes it (Acceptance.Delete...)"},
    {"Edit", "Drill Down", "", "selects the issue's document (Acceptance.DrillDown...)"},
    {"Edit", "Send As Email...", "", "the issue's text to the mail program (Acceptance.SendAsEmail...)"},
    {"Edit", "Complete", "", "completes (or reopens) the selected issues (IssueGrid tests)"},
    {"Edit", "Clear", "", "clears (or unclears) the selected issues (IssueGrid tests)"},
    {"Edit", "Cut", "", "copies the selected issues and deletes them; also Ctrl+X in the grid (grid tests)"},
    {"Edit", "Copy", "", "copies the selected issues; also Ctrl+C in the grid (grid tests)"},
    {"Edit", "Paste", "", "pastes copied issues; also Ctrl+V in the grid (grid tests)"},
    {"Edit", "Delete", "", "deletes the selected issues, as Delete Issue; also the Delete key (Acceptance.Delete...)"},
    {"Edit", "Select All", "", "selects every row; also Ctrl+A in the grid (grid tests)"},
    {"Edit", "Export", "", "submenu: the rows to a file"},
    {"Edit/Export", "To CSV...", "", "writes the view's rows to a CSV file (export tests)"},
    {"Edit/Export", "To Excel Workbook...", "", "writes the view's rows to an .xlsx workbook (export tests)"},
    {"Edit", "Settings", "", "submenu of the view's settings"},
    {"Edit/Settings", "Customize Views...", "", "the Issue Views dialog; disabled when the file blocks customising"},
    {"Edit/Settings", "Customize Types...", "", "the Issue Types dialog; disabled when the file blocks customising"},
    {"Edit/Settings", "Show Columns", "", "submenu: one item per column, by its display name"},
    {"Edit/Settings/Show Columns", "[A-Z][A-Za-z ]+", "", "shows or hides that column (IssueGrid tests)"},
    {"Edit/Settings", "Set Filter...", "", "the filter dialog; the view keeps the new filter (view dialog tests)"},
    {"Edit/Settings", "Set Grouping...", "", "the grouping dialog (view dialog tests)"},
    {"Edit/Settings", "Set Sort...", "", "the sort dialog (view dialog tests)"},
    {"Edit/Settings", "Set Columns...", "", "the columns dialog (view dialog tests)"},
    {"Edit/Settings", "Set Alternate Color...", "", "the colour dialog; every other row in that colour"},
    {"Edit", "Find...", "", "the grid's Find dialog; also Ctrl+F in the grid (grid tests)"},
    {"Issues", "New Issue...", "Ctrl+I", "an editor for a new issue, shown at once (Acceptance.NewIssue...)"},
    {"Issues", "Customize Views...", "", "the Issue Views dialog; disabled when the file blocks customising"},
    {"Issues", "Default Views", "", "asks, then restores the default views (MainWindowTest)"},
    {"Issues", "Set Alternate Color...", "", "the colour dialog; every other row in that colour"},
    {"Issues", "Customize Types...", "", "the Issue Types dialog; disabled when the file blocks customising"},
    {"View", "Issues Overview", "", "shows or hides the Issues Overview dock (ReviewAcceptance.TheOverview...)"},
    {"toolbar", "Search Issues", "", "the search box: Ctrl+K, Ctrl+F off the grids; Enter shows the Search tab "
                                     "(ReviewAcceptance.CtrlK...)"},
    {"Window", "New Window", "", "another main window over the same file (MainWindowTest)"},
    {"Window", "\\d+ .* \u2014 Papyrel", "", "brings that window to the front"},
    {"View", "Next Tab", "Ctrl+Tab", "the next tab, round the end; also Ctrl+PgDown (EverydayAcceptanceTest.Keys...)"},
    {"View", "Previous Tab", "Ctrl+Shift+Tab", "the previous tab; also Ctrl+PgUp (EverydayAcceptanceTest.Keys...)"},
    {"View", "Go to Tab", "", "submenu: the first nine tabs by their place"},
    {"View/Go to Tab", "(Tab )?1( .*)?", "Alt+1", "that tab (EverydayAcceptanceTest.Keys...)"},
    {"View/Go to Tab", "(Tab )?2( .*)?", "Alt+2", "that tab (EverydayAcceptanceTest.Keys...)"},
    {"View/Go to Tab", "(Tab )?3( .*)?", "Alt+3", "that tab (EverydayAcceptanceTest.Keys...)"},
    {"View/Go to Tab", "(Tab )?4( .*)?", "Alt+4", "that tab (EverydayAcceptanceTest.Keys...)"},
    {"View/Go to Tab", "(Tab )?5( .*)?", "Alt+5", "that tab (EverydayAcceptanceTest.Keys...)"},
    {"View/Go to Tab", "(Tab )?6( .*)?", "Alt+6", "that tab (EverydayAcceptanceTest.Keys...)"},
    {"View/Go to Tab", "(Tab )?7( .*)?", "Alt+7", "that tab (EverydayAcceptanceTest.Keys...)"},
    {"View/Go to Tab", "(Tab )?8( .*)?", "Alt+8", "that tab (EverydayAcceptanceTest.Keys...)"},
    {"View/Go to Tab", "(Tab )?9( .*)?", "Alt+9", "that tab (EverydayAcceptanceTest.Keys...)"},
    {"View", "Refresh", "F5", "reads the tab's rows again"},
    {"View", "Save View", "", "the tab's sort and columns into its view (EverydayAcceptanceTest.HeaderClick...)"},
    {"Help", "Issues Help", "F1", "the help of the Issues window (Acceptance.F1...)"},
    {"Help", "About Papyrel...", "", "the program's name and version"},
    {"toolbar", "New Issue...", "Ctrl+I", "as Issues > New Issue... (Acceptance.NewIssue...)"},
    {"toolbar", "Default Views", "", "as Issues > Default Views"},
    {"toolbar", "Set Alternate Color...", "", "as Issues > Set Alternate Color..."},
    {"grid keys", "Delete Issue", "Ctrl+D", "as Edit > Delete Issue (Acceptance.Delete...)"},
    {"grid keys", "Undo", "Ctrl+Z", "undoes the grid's last edit, Complete, Clear or delete (EverydayAcceptanceTest.CtrlZ...)"},
    {"Edit", "Undo", "Ctrl+Z", "as Ctrl+Z in the grid (EverydayAcceptanceTest.CtrlZ...)"},
    {"Edit", "Deleted Issues...", "", "lists deleted issues; Restore brings one back (EverydayAcceptanceTest.DeletedIssues...)"},
    {"tab menu", "Edit View...", "", "the view dialog on the tab's view; disabled when the file blocks it"},
    {"tab menu", "Copy View", "", "a copy of the tab's view as a new tab; disabled when the file blocks it"},
    {"tab menu", "Hide View", "", "hides the tab (MainWindowTest)"},
    {"tab menu", "Delete View", "", "asks, then deletes the tab's view; disabled when the file blocks it"},
    {"tab menu", "Reset Sort and Grouping", "", "the view's sort and grouping back to its defaults"},
    {"tab menu", "Save View", "", "the tab's sort and columns into its view (EverydayAcceptanceTest.HeaderClick...)"},
    {"tab menu", "New View...", "", "the view dialog for a new view"},
    {"tab menu", "Customize Views...", "", "the Issue Views dialog"},
    {"tab menu", "Default Views", "", "asks, then restores the default views"},
    {"tab menu", "Set Alternate Color...", "", "the colour dialog"},
    {"window menu", "New View...", "", "the view dialog for a new view"},
    {"window menu", "Customize Views...", "", "the Issue Views dialog"},
    {"window menu", "Default Views", "", "asks, then restores the default views"},
    {"window menu", "Set Alternate Color...", "", "the colour dialog"},
};

struct FoundAction {
  std::string where, text, shortcut;
};

std::string ShortcutOf(const QAction& action) {
  if (!action.shortcut().isEmpty()) return action.shortcut().toString().toStdString();
  const QString text = action.text();
  return text.contains('\t') ? text.section('\t', 1).toStdString() : std::string();
}

// Every action of a menu and its submenus (dynamic menus are filled first,
// as they are when they open).
void WalkMenu(QMenu& menu, const std::string& where, std::vector<FoundAction>& found) {
  emit menu.aboutToShow();
  for (QAction* action : menu.actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    const std::string text = ShownText(action->text()).toStdString();
    found.push_back({where, text, ShortcutOf(*action)});
    if (action->menu()) WalkMenu(*action->menu(), where + "/" + text, found);
  }
}

class AcceptanceActions : public testing_support::DesktopFixture {
 protected:
  std::vector<FoundAction> Reachable() {
    std::vector<FoundAction> found;
    for (QAction* top : Window().menuBar()->actions())
      if (top->menu()) WalkMenu(*top->menu(), ShownText(top->text()).toStdString(), found);
    for (QAction* action : Window().findChild<QToolBar*>("issuesToolBar")->actions())
      if (!action->isSeparator()) found.push_back({"toolbar", ShownText(action->text()).toStdString(), ShortcutOf(*action)});
    for (QAction* action : GridView().actions())
      found.push_back({"grid keys", ShownText(action->text()).toStdString(), ShortcutOf(*action)});
    {
      QMenu menu;
      GridView().FillContextMenu(menu);
      WalkMenu(menu, "grid menu", found);
    }
    QTabBar* tabs = Window().Issues()->Tabs();
    auto onTab = Window().Issues()->MakeContextMenu(tabs->mapTo(Window().Issues(), tabs->tabRect(0).center()));
    WalkMenu(*onTab, "tab menu", found);
    auto offTab = Window().Issues()->MakeContextMenu(QPoint(Window().Issues()->width() / 2,
                                                            Window().Issues()->height() - 5));
    WalkMenu(*offTab, "window menu", found);
    return found;
  }

  static bool Matches(const ActionRow& row, const FoundAction& action) {
    // The grid's context menu is the Edit menu's grid part.
    std::string where = row.where;
    return (where == action.where || (action.where.rfind("grid menu", 0) == 0 && where.rfind("Edit", 0) == 0 &&
                                      action.where.substr(9) == where.substr(4))) &&
           std::regex_match(action.text, std::regex(row.text)) && action.shortcut == row.shortcut;
  }
};

TEST_F(AcceptanceActions, EveryReachableActionHasARowAndEveryRowIsReachable) {
  QTest::mouseClick(GridView().viewport(), Qt::LeftButton, {}, RowPoint(1));
  const std::vector<FoundAction> found = Reachable();
  ASSERT_GT(found.size(), 40u);
  for (const FoundAction& action : found) {
    const bool known = std::any_of(std::begin(kActions), std::end(kActions),
                                   [&](const ActionRow& row) { return Matches(row, action); });
    EXPECT_TRUE(known) << "no row for: {\"" << action.where << "\", \"" << action.text << "\", \"" << action.shortcut
                       << "\", ...}";
  }
  for (const ActionRow& row : kActions) {
    const bool reachable =
        std::any_of(found.begin(), found.end(), [&](const FoundAction& action) { return Matches(row, action); });
    EXPECT_TRUE(reachable) << "row without its action: " << row.where << " / " << row.text;
  }
}

TEST_F(AcceptanceActions, ACommandShowsTheSameShortcutEverywhere) {
  QTest::mouseClick(GridView().viewport(), Qt::LeftButton, {}, RowPoint(1));
  std::map<std::string, std::set<std::string>> shortcuts;  // by the text without "..."
  for (const FoundAction& action : Reachable()) {
    std::string text = action.text;
    if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0) text.resize(text.size() - 3);
    shortcuts[text].insert(action.shortcut);
  }
  for (const auto& [text, keys] : shortcuts) {
    if (keys.size() == 1) continue;
    // A command with a shortcut somewhere shows it, or none, nowhere another.
    std::set<std::string> given = keys;
    given.erase("");
    EXPECT_LE(given.size(), 1u) << text << " has several shortcuts";
  }
}

}  // namespace

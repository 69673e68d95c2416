#include "grid/ui/menu_builder.h"

#include <algorithm>
#include <map>
#include <vector>

namespace grid::ui {

namespace {

void UpdateOwnActions(QMenu& menu, const UpdateHandler& update) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator() || action->menu()) continue;
    CommandUI ui = update(action->data().toUInt());
    action->setEnabled(ui.enabled);
    action->setCheckable(ui.checked);
    action->setChecked(ui.checked);
    if (!ui.text.empty()) action->setText(QString::fromStdString(ui.text));
  }
}

// The accelerator of a menu text ("&File" -> 'f'); null when it has none.
QChar AcceleratorOf(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return QChar();
}

// The text without its accelerator mark ("&&" stays).
QString WithoutAccelerator(const QString& text) {
  QString plain;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      plain += "&&";
      ++i;
    } else if (text[i] != '&') {
      plain += text[i];
    }
  }
  return plain;
}

}  // namespace

namespace {

// The places of `label` that may be an accelerator: word starts first, then
// the other letters and digits, each character once.
std::vector<int> Candidates(const QString& label) {
  std::vector<int> places;
  QList<QChar> seen;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < label.size(); ++i) {
      const bool start = i == 0 || label[i - 1] == ' ';
      const QChar c = label[i].toLower();
      if (label[i].isLetterOrNumber() && (pass == 1 || start) && !seen.contains(c)) {
        seen << c;
        places.push_back(i);
      }
    }
  return places;
}

struct Entry {
  QAction* action;
  QString label, rest;  // the text without its mark, and the shortcut part
  int mark;             // the place of its accelerator in `label`, -1 for none
};

// Gives entry `e` a character, moving the entries that hold the ones it
// could take to others where they can (an augmenting path).
bool Place(std::vector<Entry>& entries, std::map<QChar, int>& owner, std::size_t e, QList<QChar>& visited) {
  for (int place : Candidates(entries[e].label)) {
    const QChar c = entries[e].label[place].toLower();
    if (visited.contains(c)) continue;
    visited << c;
    auto held = owner.find(c);
    if (held == owner.end() || Place(entries, owner, static_cast<std::size_t>(held->second), visited)) {
      owner[c] = static_cast<int>(e);
      entries[e].mark = place;
      return true;
    }
  }
  return false;
}

}  // namespace

void AssignAccelerators(QMenu& menu) {
  std::vector<Entry> entries;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    if (action->menu()) AssignAccelerators(*action->menu());
    const QString text = action->text();
    const QString head = text.section('\t', 0, 0);
    Entry entry{action, WithoutAccelerator(head), text.contains('\t') ? "\t" + text.section('\t', 1) : QString(), -1};
    const QChar key = AcceleratorOf(head);
    if (!key.isNull())
      for (int i = 0; i < entry.label.size(); ++i)
        if (entry.label[i].toLower() == key && (i == 0 || entry.label[i - 1] != '&')) {
          entry.mark = i;
          break;
        }
    entries.push_back(entry);
  }
  // The first entry with a character keeps it; the others find one, moving
  // those that can take another.
  std::map<QChar, int> owner;
  std::vector<std::size_t> needing;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const int mark = entries[e].mark;
    if (mark >= 0 && !owner.count(entries[e].label[mark].toLower())) owner[entries[e].label[mark].toLower()] = static_cast<int>(e);
    else needing.push_back(e);
  }
  for (std::size_t e : needing) {
    entries[e].mark = -1;
    QList<QChar> visited;
    Place(entries, owner, e, visited);  // none free (a long list): no accelerator rather than a clash
  }
  for (const Entry& entry : entries) {
    const QString text = entry.mark < 0 ? entry.label + entry.rest
                                        : entry.label.left(entry.mark) + "&" + entry.label.mid(entry.mark) + entry.rest;
    if (text != entry.action->text()) entry.action->setText(text);
  }
}

void AddMenuItems(QMenu& menu, const Menu& items, const RunHandler& run) {
  for (const MenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (!item.submenu.empty()) {
      QMenu* sub = menu.addMenu(QString::fromStdString(item.text));
      AddMenuItems(*sub, item.submenu, run);
    } else {
      QAction* action = menu.addAction(QString::fromStdString(item.text));
      action->setData(item.id);
      const unsigned id = item.id;
      QObject::connect(action, &QAction::triggered, &menu, [run, id] { run(id); });
    }
  }
}

void UpdateMenuStates(QMenu& menu, const UpdateHandler& update) {
  UpdateOwnActions(menu, update);
  for (QAction* action : menu.actions())
    if (action->menu()) UpdateMenuStates(*action->menu(), update);
}

void FillMenu(QMenu& menu, const Menu& items, const UpdateHandler& update, const RunHandler& run) {
  for (const MenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (!item.submenu.empty()) {
      QMenu* sub = menu.addMenu(QString::fromStdString(item.text));
      FillMenu(*sub, item.submenu, update, run);
    } else {
      AddMenuItems(menu, {item}, run);
    }
  }
  QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, update] { UpdateOwnActions(menu, update); });
}

}  // namespace grid::ui

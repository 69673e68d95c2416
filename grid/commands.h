#pragma once
// Commands of a grid: command ids, menus built from them, and the targets that
// carry them out. A target is registered for ids and id ranges; before a menu
// shows, each item's target is asked for its state (enabled, checked, text)
// through its update handler, and choosing the item calls its command handler.

#include <string>
#include <vector>

namespace grid {

// The grid's own commands (the host's numbering).
inline constexpr unsigned ID_EDIT_CLEAR = 57632;
inline constexpr unsigned ID_EDIT_COPY = 57634;
inline constexpr unsigned ID_EDIT_CUT = 57635;
inline constexpr unsigned ID_EDIT_PASTE = 57637;
inline constexpr unsigned ID_EDIT_SELECT_ALL = 57642;
inline constexpr unsigned ID_EDIT_DELETE_LINE = 57156;
inline constexpr unsigned ID_EDIT_FIND = 57717;
inline constexpr unsigned ID_EXPORT_CSV = 57720;
inline constexpr unsigned ID_EXPORT_EXCEL = 57721;

// The state of a command as its update handler leaves it.
struct CommandUI {
  bool enabled = true;
  bool checked = false;
  std::string text;  // empty keeps the menu item's own text
};

// One item of a menu: a command, a separator (id 0, no submenu) or a submenu.
struct MenuItem {
  unsigned id = 0;
  std::string text;  // "&" marks the access key
  std::vector<MenuItem> submenu;
  bool IsSeparator() const { return id == 0 && submenu.empty() && text.empty(); }
};
using Menu = std::vector<MenuItem>;

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  // Carries out the command; false when the target does not handle it.
  virtual bool OnCommand(unsigned id) = 0;
  // Sets the command's state; false when the target does not handle it.
  virtual bool OnUpdateCommand(unsigned id, CommandUI& ui) = 0;
};

// Which target handles which ids: the last registration for an id wins.
class CommandMap {
 public:
  void Register(CommandTarget* target, const std::vector<unsigned>& ids);
  void RegisterRange(CommandTarget* target, unsigned first, unsigned last);
  void Unregister(CommandTarget* target);
  // The target of `id`; null when none.
  CommandTarget* Find(unsigned id) const;

 private:
  struct Entry {
    CommandTarget* target;
    unsigned first, last;
  };
  std::vector<Entry> entries_;
};

}  // namespace grid

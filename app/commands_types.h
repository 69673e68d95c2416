#pragma once
// papyrel-issues types-edit BASE: changes the issue type catalogue through
// the same models as the Issue Types dialog and the type editor, so that the
// command line refuses, asks and clears exactly as the desktop does:
//   --add ID --name NAME [--set FLAG=yes|no ...]     a new type
//   --edit ID [--id NEW] [--name NAME] [--set ...]   change a type; --id renames
//                                                    it (its issues follow)
//   --edit "" --set ...                              the None type's flags
//   --delete ID                                      delete (--yes answers both
//                                                    questions; a type in use is
//                                                    cleared from issues and documents)
//   --defaults                                       restore the default types (--yes)
// FLAG is roll-forward, retain, allow-roll-forward, allow-retain or review-note.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct TypesEditOptions {
  std::string base;
  std::string user;
  std::optional<std::string> add, edit, remove;
  bool defaults = false;
  std::optional<std::string> newId;  // --id, with --edit
  std::optional<std::string> name;
  std::vector<std::string> flags;    // "FLAG=yes|no"
  bool yes = false;        // answers Yes to the questions of delete and defaults
  bool overwrite = false;  // a rename onto an existing type merges into it
};
// 0 when the catalogue was changed and stored (a line on `out` says what);
// 1 when the change was refused (the dialog's message on `err`) and nothing
// is stored; 2 for bad usage.
int TypesEditCommand(const TypesEditOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app

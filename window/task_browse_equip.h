#pragma once
// Equipping a grid with the issue columns, its callback, its command handler
// and its view's filter, sort, grouping and columns; and the exported
// functions through which the host makes and dresses issue grids of its own.

#include <memory>
#include <optional>
#include <string>

#include "platform/guid.h"
#include "window/task_command_handler.h"

struct CODE4;
class TaskGridHost;
class TaskGridControl;
class CKXTaskBrowse;
class CKXTaskListBrowse;
namespace grid { class CBrowse; }

inline constexpr const char* kInsertRowText = "Click here to add a new issue";

struct TaskBrowseSetup {
  TaskGridHost* manager = nullptr;
  // The engine session with the issue table "TS" (and the documents "SH");
  // the manager's when not given.
  CODE4* session = nullptr;
  std::string clientName;
  bool listMode = false;
  std::string viewId;  // the grid's process becomes "issues" + id
  std::optional<std::string> columns, filter, grouping, sort;
  std::optional<platform::Guid> object;
  int viewIndex = -1;
  bool shared = false;
  bool documentColumn = true;
};

// Equips `grid` (an issue grid or a list grid; `control` is the same grid
// as the command handler sees it) in the order the Issues window needs:
// the command handler registered for its commands, the custom environment
// with the profile's alternate colour, every issue column, the callback,
// the process name, the view's texts (the filter expanded for the user and
// the selected document) and, outside list mode, the insert row. The grid
// gets a data set over the session's issue table. Returns the command
// handler (null when the session has no issue table).
std::unique_ptr<CKXTaskCommandHandler> EquipTaskBrowse(grid::CBrowse& grid, TaskGridControl& control,
                                                       const TaskBrowseSetup& setup);

// The exported creation functions: an equipped issue grid with the Document
// column and no view; a list grid, with the Document column when asked.
// Each keeps its command handler. Null without an issue table.
std::unique_ptr<CKXTaskBrowse> CreateTaskBrowse(TaskGridHost* manager, CODE4* session, const std::string& clientName,
                                                const std::optional<std::string>& columns,
                                                const std::optional<std::string>& filter,
                                                const std::optional<std::string>& grouping,
                                                const std::optional<std::string>& sort,
                                                const platform::Guid* object);
std::unique_ptr<CKXTaskListBrowse> CreateTaskListBrowse(TaskGridHost* manager, CODE4* session,
                                                        const std::string& clientName,
                                                        const std::optional<std::string>& columns,
                                                        const std::optional<std::string>& filter,
                                                        const std::optional<std::string>& grouping,
                                                        const std::optional<std::string>& sort,
                                                        const platform::Guid* object, int documentColumn);

// Gives any grid the issue colours (a null grid is ignored).
void SetTaskBrowseCustomEnvironment(grid::CBrowse* grid);
// Sets a grid's alternate colour (when it has the issue colours), stores it
// in the profile and redraws the grid.
void SetTaskCustEnvAlternateColor(unsigned long color, grid::CBrowse* grid);

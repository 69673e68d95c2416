#pragma once
// The host process a grid belongs to, as far as the grid needs it: the
// event subroutines the host defines for the process (after a row is
// appended, after a field is updated, and a check before each that only
// evaluates) and the notice that the process's data changed.
//
// In the host a process is a scripted object that owns its grids; here it is
// a table of subroutines the host registers, one per grid (CBrowse::SetProcess),
// that tests fill with their own. A grid without a process, or a process
// without the subroutine, answers 0 for every call (see CBrowse's
// Call...Subroutine).

#include <array>
#include <functional>
#include <string>

namespace grid {

class CDataSet;

enum class ProcessEvent { AppendCheck, Append, UpdateCheck, Update };

// What a subroutine is handed: the grid's data set (its current record is
// the row) and, for the update events, the field and the value. An update
// check may change the value before it is stored.
struct SubroutineCall {
  ProcessEvent event = ProcessEvent::Append;
  CDataSet* data = nullptr;
  std::string field;
  std::string value;
};

class CProcess {
 public:
  // A subroutine answers a non-negative number on success, a negative one
  // to refuse (a check) or to have its changes undone.
  using Subroutine = std::function<int(SubroutineCall&)>;

  // Defines (or, with an empty function, removes) the subroutine of an event.
  void SetSubroutine(ProcessEvent event, Subroutine subroutine);
  bool HasSubroutine(ProcessEvent event) const;
  // Runs the event's subroutine; 0 when it is not defined.
  int Run(SubroutineCall& call) const;

  // Who hears that the process's data changed (the host's process window).
  void SetDataChangedHandler(std::function<void()> handler) { dataChanged_ = std::move(handler); }
  void DataChanged() const {
    if (dataChanged_) dataChanged_();
  }

 private:
  std::array<Subroutine, 4> subroutines_;
  std::function<void()> dataChanged_;
};

}  // namespace grid

/*
 * Stores and runs a process's event subroutines in a four-slot table indexed by the event's enum
 * value.
 */
#include "grid/process.h"

namespace grid {

void CProcess::SetSubroutine(ProcessEvent event, Subroutine subroutine) {
  subroutines_[static_cast<std::size_t>(event)] = std::move(subroutine);
}

bool CProcess::HasSubroutine(ProcessEvent event) const {
  return static_cast<bool>(subroutines_[static_cast<std::size_t>(event)]);
}

int CProcess::Run(SubroutineCall& call) const {
  const Subroutine& subroutine = subroutines_[static_cast<std::size_t>(call.event)];
  // An undefined subroutine answers 0, which is not negative and so never refuses or undoes
  // anything.
  return subroutine ? subroutine(call) : 0;
}

}  // namespace grid

// The grid's calls of its process's event subroutines (grid/process.h).
#include "grid/browse.h"
#include "grid/data_set.h"
#include "grid/process.h"

namespace grid {

namespace {

bool Defined(const CProcess* process, ProcessEvent event) { return process && process->HasSubroutine(event); }

// Runs a subroutine that may change the data: in a transaction of the data
// set, kept when it succeeds and undone when it fails, then the process
// hears that its data changed.
int RunInTransaction(const CProcess& process, CDataSet* data, SubroutineCall& call) {
  if (data) data->StartTransaction();
  const int result = process.Run(call);
  if (data) {
    if (result >= 0) data->CommitTransaction();
    else data->AbortTransaction();
  }
  process.DataChanged();
  return result;
}

}  // namespace

int CBrowse::CallAppendCheckSubroutine(CDataSet* data) {
  if (!Defined(GetProcess(), ProcessEvent::AppendCheck)) return 0;
  SubroutineCall call{ProcessEvent::AppendCheck, data, {}, {}};
  return GetProcess()->Run(call);
}

int CBrowse::CallAppendSubroutine(CDataSet* data) {
  if (!Defined(GetProcess(), ProcessEvent::Append)) return 0;
  SubroutineCall call{ProcessEvent::Append, data, {}, {}};
  return RunInTransaction(*GetProcess(), data, call);
}

int CBrowse::CallUpdateCheckSubroutine(CDataSet* data, const std::string& field, std::string& value) {
  if (!Defined(GetProcess(), ProcessEvent::UpdateCheck)) return 0;
  SubroutineCall call{ProcessEvent::UpdateCheck, data, field, value};
  const int result = GetProcess()->Run(call);
  if (result >= 0) value = std::move(call.value);
  return result;
}

int CBrowse::CallUpdateSubroutine(CDataSet* data, const std::string& field, const std::string& value) {
  if (!Defined(GetProcess(), ProcessEvent::Update)) return 0;
  SubroutineCall call{ProcessEvent::Update, data, field, value};
  return RunInTransaction(*GetProcess(), data, call);
}

}  // namespace grid

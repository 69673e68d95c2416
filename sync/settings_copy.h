#pragma once
// The types and views half of the full copy (see TaskCopy::Copy): merges the
// issue types and views of the source's settings records (the shared record
// "C"/"KX" and the caller's per-user record) into the destination's.

#include <string>

#include "sync/client_tables.h"
#include "sync/task_copy.h"

namespace task_sync {

// Runs when options.copyTypes or options.copyViews is set. Returns true when
// any view of the destination was added, changed or removed.
bool CopyTypesAndViews(CODE4* context, const std::string& source, const ClientTables& destination,
                       const std::string& userRecordNumber, char userRecordType, const TaskCopyOptions& options,
                       TaskCopyResult& result);

}  // namespace task_sync

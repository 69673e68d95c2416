#pragma once
// The issue and annotation half of the full copy (see TaskCopy::Copy).

#include <string>
#include <unordered_set>

#include "sync/client_tables.h"
#include "sync/task_copy.h"

namespace history { class TableRecorder; }

namespace task_sync {

using GuidSet = std::unordered_set<std::string>;

// Copies the issues of the client file `source` into `destination` (base
// paths) under the options, counting into `result`. Returns the kxguid of
// every issue written (added or overwritten). Each record written is named
// to `history` (before an overwrite, after an append).
GuidSet CopyIssues(CODE4* context, const std::string& source, const ClientTables& destination,
                   const TaskCopyOptions& options, history::TableRecorder& history, TaskCopyResult& result);

// Copies the annotations (under options.annotationFilter) that belong to the
// issues in `copied`. Annotations whose object type, object id or document
// id would not fit the destination's fields are left out and listed in
// result.skipped. A filter that does not parse copies nothing and is
// listed there too.
void CopyAnnotations(CODE4* context, const std::string& source, const ClientTables& destination,
                     const GuidSet& copied, const TaskCopyOptions& options, TaskCopyResult& result);

}  // namespace task_sync

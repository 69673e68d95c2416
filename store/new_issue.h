#pragma once
// What a new issue record receives before the user sees it: a fresh
// identifier, the defaults, and the values the grid's or view's filter fixes.

#include <string>
#include <string_view>
#include <vector>

#include "store/task_context.h"

struct DATA4;

// A fresh issue identifier: a new GUID in its 22-character Base64 text.
std::string NewIssueIdentifier();

// Fills the current, newly appended record: `createdby` (the current user,
// lower case), `assignedto` (Everyone), `status` "N", `roll`, `archive` and
// `cleared` "F", `priority` "1", `percent` 0, the four stamps `createdon`,
// `modifiedon`, `kxdater`, `kxdated` (one value: now, stored in GMT), and
// `id` (the next reference number, possibly empty). Fields the table lacks
// are passed over. Returns the names of the fields whose value the engine
// refused (they keep what they held); the engine's error is left as it was
// before the call, so no later call raises it.
std::vector<std::string> SetNewIssueDefaults(DATA4* table, const IssueTaskContext* tasks);

// Gives the current, new record the values its filter fixes. The filter is
// a sequence of terms joined by "&", read as the filter editor writes it
// (store/filter_tokens.h). A term name=value whose name is a field of the
// table writes the value (its quoting removed; ".T."/".F." style values into
// a logical field as "T"/"F"). Values the engine refuses are passed over.
// For `type`, with a task manager, the type's "rollforward" and "archive"
// flags from the shared settings record "KX" are written into `roll` and
// `archive`. A term isassigned('id',assignedto) writes id into `assignedto`.
// Other terms give nothing.
void ApplyFilterValues(DATA4* table, std::string_view filter, const IssueTaskContext* tasks);

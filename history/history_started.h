#pragma once
// Whether the history of a client file holds entries already. A command that
// changes many issues at once needs each issue's whole picture before its
// change only for a history that starts with that change (its opening
// picture, see AppendEntries); once the history has entries, the fields the
// command changed are all its entries name.

struct DATA4;

namespace history {

// True when the history beside `issues` exists and its table counts at least
// one record. False when it is missing, empty, or its header cannot be read
// (then the caller takes the whole pictures, as for a new history).
bool HistoryStarted(DATA4* issues);

}  // namespace history

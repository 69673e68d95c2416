#pragma once
// SQLite peers of the copy, the synchronisation and the next reference
// number, on the same generated issues (bench/support/issue_rows.h) with the
// same indexes as the engine's issue tables (kxguid and id).

#include <cstdint>
#include <string>

namespace bench {

// A database at `path` with a master table `ts` of `rows` issues and its
// checked-out copy `cts`: 10% changed in the master (n % 10 == 0), another
// 10% in the copy (n % 10 == 5), in their description group and, for every
// other one, their resolution group, stamped `changedOn`; and 1% more issues
// in the copy created at `newOn`. Throws std::runtime_error on failure.
void CreateSyncPeerDatabase(const std::string& path, std::uint64_t rows, const std::string& changedOn,
                            const std::string& newOn);

// Merges `cts` into `ts` and back in one transaction: each field group goes
// from the side whose stamp is later to the other (joined on kxguid), the
// copy's issues created after `lastSync` that the master lacks are added,
// and the master's issues created before it that the copy lacks are deleted.
// Returns the rows written.
long SyncPeer(const std::string& path, const std::string& lastSync);

// SyncPeer, also writing the history our sync writes, in the same
// transaction: for each issue it changes, adds or deletes on either side,
// one entry of its changed fields (before and after) as a JSON text, chained
// by the SHA-256 of the entry before it, in a history table beside each side
// (`hi` for `ts`, `chi` for `cts`; created when missing). Returns the rows
// written, entries included.
long SyncPeerWithHistory(const std::string& path, const std::string& lastSync);

// A database at `path` whose table `ts` holds `rows` issues.
void CreateCopySource(const std::string& path, std::uint64_t rows);

// Creates `destination` with an empty `ts` (indexes on kxguid and id) and
// copies every issue of `source` into it with one INSERT INTO ... SELECT in
// one transaction. Returns the rows copied.
long CopyPeer(const std::string& source, const std::string& destination);

// The same copy doing the work the module's copy does besides: in the same
// transaction, one history row per copied issue (in kxguid order) with its
// entry as JSON text (every field's new value) and the SHA-256 of that text
// chained to the row before. Returns the issues copied.
long CopyWithHistoryPeer(const std::string& source, const std::string& destination);

// Opens `path` afresh and reads SELECT MAX(CAST(id AS INTEGER)) FROM ts.
long long MaxIdFresh(const std::string& path);

}  // namespace bench

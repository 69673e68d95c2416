#pragma once
// Small client files for the copy and synchronisation tests: created with the
// host's schema, filled and read back through rowsets.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "xbase/codebase/codebase.h"

namespace sync_test {

// Field name -> text, as written into or read from one record.
using Fields = std::map<std::string, std::string>;

// Creates the tables of a new client file at `basePath`; fails the test on error.
void CreateClientFile(CODE4& c4, const std::string& basePath);

// A 22-character identifier made from a number ("G00000000000000000007").
std::string Guid(int n);
// The stored text of a GMT date-time on day `day` of January 2026 at `hour`.
std::string Stamp(int day, int hour = 12);
// The GMT day count of the same moment.
double When(int day, int hour = 12);

// An issue with every stamp set to Stamp(day) and the given fields on top.
Fields Issue(int n, const std::string& number, int day, const Fields& more = {});

// Appends a record to the table at `path` (full path of the .dbf).
void AddRecord(CODE4& c4, const std::string& path, const Fields& fields);
// Marks deleted (without packing) the record whose `kxguid` is `guid`.
void DeleteRecord(CODE4& c4, const std::string& path, const std::string& guid);
// The first record whose `kxguid` is `guid`, every field trimmed (logical
// fields as "T"/"F"); empty when there is none.
Fields FindByGuid(CODE4& c4, const std::string& path, const std::string& guid);
// Every record of the table in record order, trimmed as above.
std::vector<Fields> AllRecords(CODE4& c4, const std::string& path);

// Writes a settings record (ac.dbf) with the XML text in long_desc.
void AddSettings(CODE4& c4, const std::string& basePath, char type, const std::string& number,
                 const std::string& xml);
// The long_desc text of a settings record; "<none>" when there is none.
std::string ReadSettings(CODE4& c4, const std::string& basePath, char type, const std::string& number);

// Every file under `folder` (path relative to it -> its bytes), staging
// folders included: two snapshots are equal when nothing was changed, added
// or left behind.
std::map<std::string, std::string> Snapshot(const std::string& folder);

// What a copy or sync that failed half-way must leave under `folder`, whose
// snapshot before it was `before`: the same files (none left behind, none
// lost), every table of `clientFiles` (base paths) consistent when next
// opened, and every record that was there before (by kxguid) still there.
// Records written before the failure may stay: the destination is changed
// in place.
void ExpectIntactAfterFailure(CODE4& c4, const std::string& folder, const std::map<std::string, std::string>& before,
                              const std::vector<std::string>& clientFiles,
                              const std::map<std::string, std::vector<Fields>>& recordsBefore);
// Every record of each issue and annotation table of the client files, by table path.
std::map<std::string, std::vector<Fields>> RecordsOf(CODE4& c4, const std::vector<std::string>& clientFiles);

// What the engine's consistency check finds wrong with the four tables of a
// client file; empty when all is well.
std::vector<std::string> CheckClientFile(const std::string& basePath);

}  // namespace sync_test

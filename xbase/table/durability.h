#pragma once
// How far a change is on the disk when the call that made it returns.
//
// Full (the default): a change's commit (the end of a write unit or of a
// write batch) asks the system to put its writes on the device before it
// returns, in an order that keeps the files mendable at every point, so a
// power cut loses no committed change (docs/xbase.md, "Durable commits").
// Off: the writes are left to the system's cache, as a killed process would
// leave them; for bulk work whose input can be made again (the sample
// generator). Pack, repair, copy and sync put their files on the device at
// their end either way.

#include <string>
#include <vector>

namespace xbase {

class BlockFile;

enum class Durability { Full, Off };

// Puts what was written to each file on the device (fdatasync), the files
// side by side; returns when all are there. Throws Error(kErrWrite) naming
// the first file that could not be synced.
// With `folderOf`, the folder holding that path is synced beside them.
void SyncFiles(const std::vector<BlockFile*>& files, const std::string& folderOf = {});

// Puts the folder holding `path` on the device, so that a file created or
// moved into it keeps its name after a power cut. Throws Error(kErrWrite).
void SyncFolderOf(const std::string& path);

// Puts a table's files (the .dbf at `dbfPath`, its memo file and index when
// there are any) and their folder on the device, whatever the durability
// setting: for operations that promise their result once they return (copy,
// sync). False when one could not be synced (a device error).
bool SyncTableFiles(const std::string& dbfPath);

}  // namespace xbase

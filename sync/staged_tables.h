#pragma once
// All-or-nothing writing of a few tables: a copy or a synchronisation works
// on copies of the tables it changes, made in a staging folder beside them,
// and the copies replace the originals only when the whole operation has
// succeeded. An operation that stops on an error leaves the originals as
// they were; the staging folder is removed either way.
//
// A table is its .dbf file with the memo (.fpt) and index (.cdx) files of the
// same name. Its staged copy keeps the file names, so that the engine finds
// the memo and index beside it. The tables must not be open in this process
// while they are staged (their handles would keep the old files).

#include <string>
#include <vector>

namespace task_sync {

class StagedTables {
 public:
  StagedTables() = default;
  // Removes the staging folders and whatever is still in them.
  ~StagedTables();
  StagedTables(const StagedTables&) = delete;
  StagedTables& operator=(const StagedTables&) = delete;

  // Copies the table at `tablePath` (the .dbf path) into the staging folder
  // and returns the path of the copy, to be opened instead. A table that does
  // not exist is not staged: its path comes back unchanged (and opening it
  // fails as before). Throws CDBException when a file cannot be copied.
  std::string Stage(const std::string& tablePath);

  // Puts the staged files in place of the originals (renames within one
  // file system), the table files last. Throws CDBException when a file
  // cannot be moved.
  void Commit();

 private:
  struct File {
    std::string staged;
    std::string original;
  };
  std::string FolderFor(const std::string& original);

  std::vector<std::string> folders_;
  std::vector<File> files_;  // memo and index files before their table file
};

}  // namespace task_sync

#pragma once
// A write batch over a rowset's table for the length of a scope: the long
// runs of changes of a copy or a merge are held in memory and written
// together when the batch ends (see d4batch_begin in xbase/codebase/codebase.h).

#include <memory>

#include "store/codebase_rowset.h"

namespace task_sync {

class RowsetWriteBatch {
 public:
  // Begins a batch on the rowset's table; nothing without a table. Throws
  // CDBException when the engine refuses to begin one.
  explicit RowsetWriteBatch(CodeBaseRowset::Rowset& rowset);
  // A batch not finished (an error left the scope) is ended here; a failed
  // write then leaves the environment's error as it was, so that it never
  // surfaces in a later, unrelated call.
  ~RowsetWriteBatch();
  RowsetWriteBatch(const RowsetWriteBatch&) = delete;
  RowsetWriteBatch& operator=(const RowsetWriteBatch&) = delete;

  // Ends the batch and writes what it holds. Throws CDBException, with the
  // rowset layer's prefix and the engine's text, when the writes fail: the
  // operation did not complete. Nothing happens the second time.
  void Finish();

 private:
  CODE4* code_ = nullptr;
  std::unique_ptr<xbase::WriteBatch> batch_;
};

// One read lock over a rowset's table for the length of a scope (see
// xbase::ReadBatch): the walks, seeks and field reads of a copy, a merge or
// its report take no lock of their own. When the lock cannot be had the
// calls lock one by one, as without it.
class RowsetReadBatch {
 public:
  explicit RowsetReadBatch(CodeBaseRowset::Rowset& rowset);
  ~RowsetReadBatch();
  RowsetReadBatch(const RowsetReadBatch&) = delete;
  RowsetReadBatch& operator=(const RowsetReadBatch&) = delete;
  // Between the records of a long walk over a table that other users may be
  // changing: lets their changes in once a chunk is over (xbase::ReadBatch::Breathe).
  void Breathe();

 private:
  CODE4* code_ = nullptr;
  std::unique_ptr<xbase::ReadBatch> batch_;
};

}  // namespace task_sync

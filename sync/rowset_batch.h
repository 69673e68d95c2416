#pragma once
// A write batch over a rowset's table for the length of a scope: the long
// runs of changes of a copy or a merge are held in memory and written
// together when the batch ends (see d4batch_begin in xbase/codebase.h).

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

}  // namespace task_sync

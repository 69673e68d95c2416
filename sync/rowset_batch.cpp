#include "sync/rowset_batch.h"

#include <string>

#include "store/db_exception.h"

namespace task_sync {
namespace {

// Raises the environment's error as the rowset layer does, clearing it first.
void ThrowEngineError(CODE4* code) {
  const int error = code->errorCode;
  const std::string text = code->errorText.empty() ? "the held changes could not be written" : code->errorText;
  error4set(code, 0);
  throw CDBException(std::string(CodeBaseRowset::kExceptionPrefix) + text, error);
}

}  // namespace

RowsetWriteBatch::RowsetWriteBatch(CodeBaseRowset::Rowset& rowset) : code_(rowset.GetCodeBase()) {
  DATA4* table = rowset.GetTable();
  if (table == nullptr || code_ == nullptr) return;
  batch_ = std::make_unique<xbase::WriteBatch>(table);
  if (code_->errorCode < 0) {
    batch_.reset();
    ThrowEngineError(code_);
  }
}

RowsetWriteBatch::~RowsetWriteBatch() = default;

void RowsetWriteBatch::Finish() {
  if (!batch_) return;
  const int result = batch_->Finish();
  batch_.reset();
  if (result < 0) ThrowEngineError(code_);
}

RowsetReadBatch::RowsetReadBatch(CodeBaseRowset::Rowset& rowset) : code_(rowset.GetCodeBase()) {
  DATA4* table = rowset.GetTable();
  if (table == nullptr || code_ == nullptr) return;
  const int before = code_->errorCode;
  batch_ = std::make_unique<xbase::ReadBatch>(table);
  if (code_->errorCode < 0 && before >= 0) {
    batch_.reset();
    error4set(code_, 0);
  }
}

RowsetReadBatch::~RowsetReadBatch() = default;

void RowsetReadBatch::Breathe() {
  if (batch_ && batch_->Breathe() < 0) {
    // The lock could not be had again: the calls lock one by one from here.
    batch_.reset();
    error4set(code_, 0);
  }
}

}  // namespace task_sync

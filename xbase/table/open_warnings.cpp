// Tables that other readers read but this engine only reads: what is noted
// when such a table is opened, and the refusal of every change to it.
#include <vector>

#include "xbase/base/error.h"
#include "xbase/format/dbf_field.h"
#include "xbase/table/table.h"

namespace xbase {

std::string Table::MissingMemoWarning() const {
  return "the memo file " + MemoPath() + " is missing; memo fields read as NULL";
}

std::vector<std::string> Table::WarningsRepairLeaves() const {
  std::vector<std::string> left;
  for (const auto& w : openWarnings_) {
    if (!memoMissing_ || w != MissingMemoWarning()) left.push_back(w);
  }
  return left;
}

void Table::NoteOpenWarnings(const std::string& codePageWarning) {
  const DbfHeader& h = Header();
  openWarnings_ = h.warnings;
  if (!codePageWarning.empty()) openWarnings_.push_back(codePageWarning);
  if (memoMissing_) openWarnings_.push_back(MissingMemoWarning());
  // Programs that pad numbers with NUL bytes do so in every record: the
  // first one tells.
  if (RecordCount() > 0) {
    std::vector<char> record(h.recordLength);
    dbf_->ReadRecord(1, record.data());
    for (const auto& f : h.fields) {
      if (HoldsNulBytes(f, record.data())) {
        openWarnings_.push_back("field " + f.name + " holds numbers padded with NUL bytes; they read as blanks");
      }
    }
  }
}

void Table::RefuseWritesWhenReadOnly() const {
  if (openWarnings_.empty()) return;
  throw Error(kErrData, path_ + " is open for reading only: " + openWarnings_.front());
}

}  // namespace xbase

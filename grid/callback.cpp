/*
 * Gives the default callback answers: field edits and appends are accepted with 1, and deletes
 * pass with 0. Transactions end by writing or undoing through the data set, returning 0 when there
 * is no data set.
 */
#include "grid/callback.h"

#include "grid/data_set.h"

namespace grid {

int CCallback::CheckField(FIELD4*, std::string&, CBrowseField*) { return 1; }
int CCallback::Append(int) { return 1; }
int CCallback::DeleteCheck(int) { return 0; }
int CCallback::Delete(int) { return 0; }
int CCallback::DeleteDependantRecords(int) { return 0; }
void CCallback::StartTransaction(CDataSet*) {}
int CCallback::CommitTransaction(CDataSet* dataSet) { return dataSet ? dataSet->WriteTransaction() : 0; }
int CCallback::AbortTransaction(CDataSet* dataSet) { return dataSet ? dataSet->UndoTransaction() : 0; }

}  // namespace grid

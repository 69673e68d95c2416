#pragma once
// Maps a source document id to the destination's: through the caller's
// document map when it has an entry, then checked against the destination's
// document table. An issue or annotation whose document is not in the
// destination gets no document.

#include <string>
#include <string_view>

#include "store/codebase_rowset.h"
#include "sync/rowset_batch.h"
#include "sync/task_copy.h"

namespace task_sync {

class DocumentResolver {
 public:
  // Opens the document table `documentTable` (full path) in `context`.
  DocumentResolver(CODE4* context, const std::string& documentTable, const IdMap* map);

  // The destination's id for `sourceId`; empty when `sourceId` is blank or
  // the destination has no such document.
  std::string Resolve(std::string_view sourceId);

 private:
  bool Exists(const std::string& id);

  CodeBaseRowset::Rowset documents_;
  RowsetReadBatch reading_;  // one read lock for the many seeks, let go between chunks
  const IdMap* map_;
};

// True when the rowset's table has a record whose `kxguid` is exactly `id`:
// an index seek in `tag` when the table has that tag, else a filtered walk
// with the id quoted as a constant, so that no id changes the filter. When
// found, the rowset stands on that record.
bool HasKxguid(CodeBaseRowset::Rowset& rowset, const std::string& id, std::string_view tag);

}  // namespace task_sync

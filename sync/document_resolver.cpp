#include "sync/document_resolver.h"

#include <stdexcept>

#include "sync/rowset_keys.h"
#include "xbase/expr/expression.h"

namespace task_sync {

bool HasKxguid(CodeBaseRowset::Rowset& rowset, const std::string& id, std::string_view tag) {
  if (!rowset.IsOpen() || id.empty()) return false;
  const std::optional<std::string> key = PaddedKey(id, rowset.GetFieldLength("kxguid"));
  if (!key) return false;
  // Among live records: a deleted one (not yet packed away) is gone, as it
  // is for the filtered search below.
  if (rowset.Seek(*key, tag, false) >= 0) return true;
  if (rowset.GetTable() && d4tag(rowset.GetTable(), std::string(tag).c_str())) return false;
  // Without the tag: filter on the padded id, so that it matches whole values only.
  std::string quoted;
  try {
    quoted = xbase::QuoteString(*key);
  } catch (const std::exception&) {
    return false;  // no constant can hold it, so no stored id equals it
  }
  const std::string previous = rowset.GetFilter();
  rowset.SetFilter("kxguid=" + quoted);
  rowset.MoveFirst();
  const bool found = !rowset.IsEOF();
  std::unique_ptr<VirtualRowset::Bookmark> at = found ? rowset.GetBookmark() : nullptr;
  rowset.SetFilter(previous);
  // Callers go on to write the record found, so the rowset is left standing on it.
  if (at) rowset.SetBookmark(*at);
  return found;
}

DocumentResolver::DocumentResolver(CODE4* context, const std::string& documentTable, const IdMap* map)
    : documents_(context, documentTable, "T6"), reading_(documents_), map_(map) {}

std::string DocumentResolver::Resolve(std::string_view sourceId) {
  std::string id(sourceId);
  while (!id.empty() && id.back() == ' ') id.pop_back();
  if (map_) {
    auto found = map_->find(id);
    if (found != map_->end()) id = found->second;
  }
  if (id.empty() || !Exists(id)) return {};
  return id;
}

bool DocumentResolver::Exists(const std::string& id) {
  reading_.Breathe();
  return HasKxguid(documents_, id, "T6");
}

}  // namespace task_sync

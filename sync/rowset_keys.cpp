#include "sync/rowset_keys.h"

#include "platform/date_time.h"
#include "store/text_trim.h"

namespace task_sync {
using text::Trim;
using text::TrimRight;

std::string FieldText(VirtualRowset::Rowset& rowset, std::string_view field) {
  return std::string(TrimRight(rowset.GetValue(field).GetString()));
}

std::optional<std::string> PaddedKey(std::string_view value, int width) {
  const std::string_view trimmed = TrimRight(value);
  if (width < 0 || trimmed.size() > static_cast<std::size_t>(width)) return std::nullopt;
  std::string key(trimmed);
  key.resize(static_cast<std::size_t>(width), ' ');
  return key;
}

long SeekValue(CodeBaseRowset::Rowset& rowset, std::string_view value, std::string_view field,
               std::string_view tag) {
  if (!rowset.IsOpen()) return -1;
  const std::optional<std::string> key = PaddedKey(value, rowset.GetFieldLength(field));
  if (!key) return -1;
  return rowset.Seek(*key, tag, true);
}

long SeekLiveValue(CodeBaseRowset::Rowset& rowset, std::string_view value, std::string_view field,
                   std::string_view tag) {
  if (!rowset.IsOpen()) return -1;
  const std::optional<std::string> key = PaddedKey(value, rowset.GetFieldLength(field));
  if (!key) return -1;
  return rowset.Seek(*key, tag, false);
}

bool KeyIsFree(CodeBaseRowset::Rowset& rowset, std::string_view value, std::string_view field,
               std::string_view tag) {
  if (!rowset.IsOpen()) return true;
  if (!PaddedKey(value, rowset.GetFieldLength(field))) return false;
  return SeekValue(rowset, value, field, tag) < 0;
}

double StampOf(VirtualRowset::Rowset& rowset, std::string_view field) {
  return StampFromText(rowset.GetValue(field, true).GetString());
}

double StampFromText(std::string_view text) {
  const double value = platform::StringToDateTimeA(Trim(text), 0);
  return value > 0 ? value : 0.0;
}

bool HasNoRecords(CodeBaseRowset::Rowset& rowset) {
  rowset.MoveFirst();
  return rowset.IsEOF();
}

bool IsCompletedStatus(std::string_view status) {
  const std::string_view s = TrimRight(status);
  return s.size() == 1 && (s[0] == 'C' || s[0] == 'c');
}

}  // namespace task_sync

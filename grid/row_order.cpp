#include "grid/row_order.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "grid/browse_field.h"
#include "grid/data_set.h"

namespace grid {

namespace {

// Every row's keys, all levels, as one byte string that compares with memcmp
// in display order: the number (see AppendNumber), then the text and a 0
// byte; a descending level with every byte inverted; the record number
// last, so that no two rows tie and an unstable sort keeps record order. The
// strings live end to end in one buffer; the sort moves small entries that
// carry the first 8 bytes, so most comparisons never leave the entries.
struct Entry {
  std::uint64_t prefix;  // the first 8 bytes of the key, big-endian
  std::uint32_t offset;  // of the key in the buffer
  std::uint32_t length;
  std::uint32_t record;
  std::uint32_t row;     // in walk order: indexes the group ends
};

// A number as one byte for its sign, then, unless it is 0, its 8 bytes in an
// order-preserving form. Most levels sort by text with a number of 0, so
// their keys start with the text's own bytes, which the sort's prefix sees.
void AppendNumber(std::string& key, double value) {
  if (value == 0) {  // -0 too
    key.push_back(static_cast<char>(0x80));
    return;
  }
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits & 0x8000000000000000ULL) != 0;
  key.push_back(static_cast<char>(negative ? 0x7F : 0x81));
  bits = negative ? ~bits : bits | 0x8000000000000000ULL;
  for (int shift = 56; shift >= 0; shift -= 8) key.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

void AppendLevel(std::string& key, const SortKey& value, bool descending) {
  std::size_t start = key.size();
  AppendNumber(key, value.number);
  key.append(value.text);
  key.push_back('\0');
  if (descending)
    for (std::size_t i = start; i < key.size(); ++i) key[i] = static_cast<char>(~static_cast<unsigned char>(key[i]));
}

std::uint64_t PrefixOf(const char* bytes, std::size_t length) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i)
    prefix = (prefix << 8) | (i < length ? static_cast<unsigned char>(bytes[i]) : 0u);
  return prefix;
}

struct Keys {
  std::string buffer;
  std::vector<Entry> entries;
  std::vector<std::uint32_t> groupEnds;  // per row and grouping level: where that level's bytes end
  std::size_t groupLevels = 0;

  // Rows a and b (walk order) are in the same group at `level`.
  bool SameGroup(const Entry& a, const Entry& b, std::size_t level) const {
    std::uint32_t endA = groupEnds[a.row * groupLevels + level] - a.offset;
    std::uint32_t endB = groupEnds[b.row * groupLevels + level] - b.offset;
    return endA == endB && std::memcmp(buffer.data() + a.offset, buffer.data() + b.offset, endA) == 0;
  }
};

void BuildGroups(CDataSet& data, const Keys& keys, const std::vector<OrderLevel>& groupLevels, std::size_t level,
                 long first, long last, int parent, RowOrder& order) {
  auto siblings = [&]() -> std::vector<int>& { return parent < 0 ? order.topGroups : order.groups[parent].children; };
  long start = first;
  while (start < last) {
    long end = start + 1;
    while (end < last && keys.SameGroup(keys.entries[start], keys.entries[end], level)) ++end;
    GroupNode node;
    node.level = static_cast<int>(level);
    node.first = start;
    node.count = end - start;
    node.parent = parent;
    node.rowInParent = static_cast<int>(siblings().size());
    if (data.GoToRecord(order.records[start])) node.text = groupLevels[level].field->GetGroupText(data);
    int index = static_cast<int>(order.groups.size());
    order.groups.push_back(std::move(node));
    siblings().push_back(index);  // looked up again: the groups vector may have moved
    if (level + 1 < groupLevels.size()) BuildGroups(data, keys, groupLevels, level + 1, start, end, index, order);
    start = end;
  }
}

}  // namespace

namespace {

// Tells the fields of the levels that an ordering runs, for as long as it runs.
class OrderingScope {
 public:
  OrderingScope(const std::vector<OrderLevel>& groupLevels, const std::vector<OrderLevel>& sortLevels) {
    for (const auto* levels : {&groupLevels, &sortLevels})
      for (const OrderLevel& level : *levels) fields_.push_back(level.field);
    for (const CBrowseField* field : fields_) field->BeginOrdering();
  }
  ~OrderingScope() {
    for (const CBrowseField* field : fields_) field->EndOrdering();
  }
  OrderingScope(const OrderingScope&) = delete;
  OrderingScope& operator=(const OrderingScope&) = delete;

 private:
  std::vector<const CBrowseField*> fields_;
};

}  // namespace

bool BuildRowOrder(CDataSet& data, const std::vector<OrderLevel>& groupLevels,
                   const std::vector<OrderLevel>& sortLevels, RowOrder& order, std::string& error) {
  const OrderingScope ordering(groupLevels, sortLevels);
  Keys keys;
  keys.groupLevels = groupLevels.size();
  const bool ordered = !groupLevels.empty() || !sortLevels.empty();
  std::vector<std::uint32_t> records;
  // Room for every record the walk can meet: growing the arrays row by row
  // would copy them again and again.
  const auto most = static_cast<std::size_t>(std::max(0L, data.RecordCount()));
  if (ordered) keys.entries.reserve(most);
  else records.reserve(most);
  bool ok = data.ForEachRecord(
      [&](long record) {
        if (!ordered) {
          records.push_back(static_cast<std::uint32_t>(record));
          return true;
        }
        const auto offset = static_cast<std::uint32_t>(keys.buffer.size());
        for (const OrderLevel& level : groupLevels) {
          AppendLevel(keys.buffer, level.field->GetSortKey(data), level.descending);
          keys.groupEnds.push_back(static_cast<std::uint32_t>(keys.buffer.size()));
        }
        for (const OrderLevel& level : sortLevels)
          AppendLevel(keys.buffer, level.field->GetSortKey(data), level.descending);
        for (int shift = 24; shift >= 0; shift -= 8)
          keys.buffer.push_back(static_cast<char>((static_cast<std::uint32_t>(record) >> shift) & 0xFF));
        const auto length = static_cast<std::uint32_t>(keys.buffer.size() - offset);
        keys.entries.push_back({0, offset, length, static_cast<std::uint32_t>(record),
                                static_cast<std::uint32_t>(keys.entries.size())});
        return true;
      },
      error);
  if (!ok) return false;

  order = RowOrder{};
  if (!ordered) {
    order.records = std::move(records);  // the walk's order is record order
    return true;
  }
  const char* bytes = keys.buffer.data();
  for (Entry& e : keys.entries) e.prefix = PrefixOf(bytes + e.offset, e.length);
  std::sort(keys.entries.begin(), keys.entries.end(), [bytes](const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    std::uint32_t n = std::min(a.length, b.length);
    int c = n > 8 ? std::memcmp(bytes + a.offset + 8, bytes + b.offset + 8, n - 8) : 0;
    return c != 0 ? c < 0 : a.length < b.length;
  });
  order.records.reserve(keys.entries.size());
  for (const Entry& e : keys.entries) order.records.push_back(e.record);
  if (!groupLevels.empty())
    BuildGroups(data, keys, groupLevels, 0, 0, static_cast<long>(keys.entries.size()), -1, order);
  return true;
}

long InsertPosition(CDataSet& data, const std::vector<OrderLevel>& sortLevels,
                    const std::vector<std::uint32_t>& records, long record) {
  if (sortLevels.empty() || !data.GoToRecord(record)) {
    // Record order: after every lower record number.
    return std::lower_bound(records.begin(), records.end(), static_cast<std::uint32_t>(record)) - records.begin();
  }
  auto keyOf = [&](long r) {
    std::string key;
    for (const OrderLevel& level : sortLevels) AppendLevel(key, level.field->GetSortKey(data), level.descending);
    for (int shift = 24; shift >= 0; shift -= 8)
      key.push_back(static_cast<char>((static_cast<std::uint32_t>(r) >> shift) & 0xFF));
    return key;
  };
  const std::string wanted = keyOf(record);
  long low = 0, high = static_cast<long>(records.size());
  while (low < high) {
    long mid = (low + high) / 2;
    bool before = data.GoToRecord(records[mid]) && keyOf(records[mid]) < wanted;
    if (before) low = mid + 1;
    else high = mid;
  }
  return low;
}

}  // namespace grid

// A field of every record read from the keys of a tag on that field.

#include "xbase/codebase/codebase_scan.h"

#include <cctype>
#include <vector>

#include "xbase/codebase/codebase_internal.h"
#include "xbase/format/dbf_field.h"
#include "xbase/index/cdx_tree.h"
#include "xbase/table/table.h"

namespace xbase {
namespace {

std::string TrimmedUpper(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

int ScanFieldThroughTag(TAG4* tag, FIELD4* field, const FieldBytesVisitor& each) {
  if (!tag || !field || tag->data != field->data) return 0;
  DATA4* d4 = tag->data;
  return Guarded(d4->code, -1, [&] {
    Table& table = d4->cursor.GetTable();
    Table::ReadScope scope(table);  // the tag and count another process committed
    const TableTag& t = table.Tag(static_cast<std::size_t>(tag->index));
    const TagInfo& info = t.cdx->Info();
    const DbfField& f = table.Fields()[static_cast<std::size_t>(field->index)];
    const bool keyIsField = TrimmedUpper(info.expression) == TrimmedUpper(f.name) && info.filter.empty() &&
                            !t.filter && !info.nullable && !info.unique && info.keyType == KeyType::Character &&
                            f.type == 'C' && f.nullBit < 0 && f.varLengthBit < 0 && !table.IsMemo(field->index) &&
                            info.keyLength == f.length;
    const auto* tree = dynamic_cast<const cdx::CdxTree*>(t.cdx);
    if (!keyIsField || !tree) return 0;
    // One entry for each record: a program that appended without the index,
    // or left entries of records gone, shows here.
    const std::uint32_t count = table.RecordCount();
    std::vector<bool> seen(static_cast<std::size_t>(count) + 1, false);
    std::uint32_t entries = 0;
    bool sound = true;
    tree->ScanEntries([&](std::string_view key, std::uint32_t recno) {
      if (recno < 1 || recno > count || seen[recno]) {
        sound = false;
        return;
      }
      seen[recno] = true;
      ++entries;
      each(key, static_cast<long>(recno));
    });
    return sound && entries == count ? 1 : 0;
  });
}

}  // namespace xbase

// Consistency check of an open table: record count against the file size,
// memo pointers against the memo file, and every tag against the records.
#include <algorithm>
#include <set>

#include "xbase/base/error.h"
#include "xbase/format/dbf_field.h"
#include "xbase/table/table.h"

namespace xbase {
namespace {

// Turns key bytes into ASCII for messages: bytes from space to tilde stay as they are, and every
// other byte becomes a backslash-x escape of two upper-case hex digits, so the byte 0x0A reads as
// \x0A.
std::string Printable(const std::string& key) {
  std::string out;
  for (unsigned char c : key) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Tag order: ascending by key bytes, then record number; a descending tag the reverse.
bool InOrder(const IndexEntry& a, const IndexEntry& b, bool descending) {
  // An entry equal to the previous one in both key and record number is neither before nor after
  // it, so a repeated entry fails the order check in either direction.
  int c = a.key.compare(b.key);
  bool before = c < 0 || (c == 0 && a.recno < b.recno);
  bool after = c > 0 || (c == 0 && a.recno > b.recno);
  return descending ? after : before;
}

}  // namespace

// Collects problems in order: lenient-open warnings, file size, each record's flag, fields and
// memo pointers, then the index's own check, then each usable tag compared with the entries the
// records call for.
std::vector<std::string> Table::Check() const {
  // What only a lenient open let through comes first.
  std::vector<std::string> problems = openWarnings_;
  const DbfHeader& h = Header();
  // With a header of 97 bytes, 10 records and records of 20 bytes, 297 bytes are expected; up to
  // 298 passes, 296 reports a short file, and 300 reports 3 trailing bytes.
  std::uint64_t expected = h.headerLength + static_cast<std::uint64_t>(RecordCount()) * h.recordLength;
  std::uint64_t size = dbf_->FileSize();
  if (size < expected) {
    problems.push_back("the record count " + std::to_string(RecordCount()) + " is larger than the file holds");
  } else if (size > expected + 1) {
    problems.push_back("the file holds " + std::to_string(size - expected) +
                       " bytes after the last record counted in the header");
  }

  std::vector<char> buffer(h.recordLength);
  // Expected tag entries, computed from the records.
  std::vector<std::set<std::pair<std::string, std::uint32_t>>> wanted(tags_.size());
  std::vector<std::map<std::string, std::set<std::uint32_t>>> uniqueKeys(tags_.size());
  std::vector<bool> tagBroken(tags_.size(), false);
  // A record that cannot be read ends the scan, so records after it are neither checked nor
  // expected in any tag.
  for (std::uint32_t r = 1; r <= RecordCount(); ++r) {
    try {
      dbf_->ReadRecord(r, buffer.data());
    } catch (const Error& e) {
      problems.push_back(e.what());
      break;
    }
    if (buffer[0] != ' ' && buffer[0] != '*') {
      problems.push_back("record " + std::to_string(r) + " has an invalid deletion flag");
    }
    for (std::size_t i = 0; i < h.fields.size(); ++i) {
      const auto& f = h.fields[i];
      if (!h.IsMemoField(f)) {
        const std::string problem = FieldProblem(f, buffer.data());
        if (!problem.empty()) problems.push_back("record " + std::to_string(r) + " field " + f.name + ": " + problem);
        continue;
      }
      // The missing memo file is already among the open warnings copied first, so its fields are
      // not reported per record.
      if (memoMissing_) continue;  // said once, above
      try {
        std::uint32_t block = MemoBlockOf(f, buffer.data());
        if (block != 0) {
          if (!memo_) throw Error(kErrMemo, "there is no memo file");
          if (memo_->InHeader(block)) {
            throw Error(kErrMemo, "memo block " + std::to_string(block) +
                                      " lies inside the memo file's header; it reads as empty");
          }
          // Called only so that a pointer at something that is not a memo throws; the length
          // itself is not used.
          memo_->Length(block);
        }
      } catch (const Error& e) {
        problems.push_back("record " + std::to_string(r) + " field " + f.name + ": " + e.what());
      }
    }
    RecordView view(*this, buffer.data(), r);
    for (std::size_t t = 0; t < tags_.size(); ++t) {
      // After its first expression error a tag is skipped for the remaining records and left out
      // of the comparison, so it is reported once.
      if (tagBroken[t]) continue;
      try {
        if (!InTag(t, view)) continue;
        std::string key = KeyOf(t, view);
        // A unique tag keeps one entry per key, so any record with that key may own it; other tags
        // must hold each exact key and record pair.
        if (tags_[t].cdx->Info().unique) {
          uniqueKeys[t][key].insert(r);
        } else {
          wanted[t].insert({key, r});
        }
      } catch (const Error& e) {
        problems.push_back("tag " + tags_[t].cdx->Info().name + ", record " + std::to_string(r) + ": " + e.what());
        tagBroken[t] = true;
      }
    }
  }

  if (cdx_) {
    for (const auto& p : cdx_->Check()) problems.push_back("index: " + p);
  }
  for (std::size_t t = 0; t < tags_.size(); ++t) {
    if (tagBroken[t]) continue;
    const CdxTag& cdx = *tags_[t].cdx;
    const TagInfo& info = cdx.Info();
    const std::string name = "tag " + info.name + ": ";
    std::size_t wantedCount = info.unique ? uniqueKeys[t].size() : wanted[t].size();
    // Bounds the walk against a looping chain: with 100 counted entries and 98 wanted, the 103rd
    // step stops it.
    std::uint64_t limit = std::max<std::uint64_t>(cdx.EntryCount(), wantedCount) + 2;
    std::size_t reported = 0;
    // At most 20 lines per tag go into the result; the rest are only counted.
    auto report = [&](const std::string& text) {
      if (reported++ < 20) problems.push_back(name + text);
    };
    std::optional<IndexEntry> previous;
    std::set<std::string> seenUnique;
    std::uint64_t steps = 0;
    try {
      for (auto e = cdx.First(); e; e = cdx.Next(*e)) {
        if (++steps > limit) {
          report("the tag does not end (more entries than it counts)");
          break;
        }
        if (previous && !InOrder(*previous, *e, info.descending)) {
          report("entry for record " + std::to_string(e->recno) + " is out of order");
        }
        previous = e;
        if (info.unique) {
          auto it = uniqueKeys[t].find(e->key);
          if (it == uniqueKeys[t].end() || !it->second.count(e->recno)) {
            report("extra entry '" + Printable(e->key) + "' for record " + std::to_string(e->recno));
          } else if (!seenUnique.insert(e->key).second) {
            report("key '" + Printable(e->key) + "' is listed more than once");
          }
        } else if (wanted[t].erase({e->key, e->recno}) == 0) {
          report("extra entry '" + Printable(e->key) + "' for record " + std::to_string(e->recno));
        }
      }
    } catch (const Error& e) {
      report(e.what());
      // When the walk fails, the missing-key list and the overflow count for this tag are skipped.
      continue;
    }
    if (info.unique) {
      for (const auto& [key, recnos] : uniqueKeys[t]) {
        // Names the lowest record number that has the key.
        if (!seenUnique.count(key)) report("key '" + Printable(key) + "' of record " + std::to_string(*recnos.begin()) + " is missing");
      }
    } else {
      for (const auto& [key, recno] : wanted[t]) {
        report("key '" + Printable(key) + "' of record " + std::to_string(recno) + " is missing");
      }
    }
    // With 25 reports there are 20 lines and then "5 more problems".
    if (reported > 20) problems.push_back(name + std::to_string(reported - 20) + " more problems");
  }
  return problems;
}

}  // namespace xbase

#pragma once
// Compound index files (.cdx) in the FoxPro compact format: several named tags
// in one file, each a B-tree of (key, record number) entries with compressed
// leaf pages. This layer stores and orders encoded keys; it knows nothing of
// records: the table evaluates key and FOR expressions and encodes the keys
// (index_key.h) before it calls Insert or Remove.
//
// Order within a tag: ascending by key bytes, then by record number; a
// descending tag lists the same entries in the reverse order. Every change is
// written to the file before the call returns.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/base/error.h"
#include "xbase/base/file_io.h"

namespace xbase {


enum class KeyType : char { Character = 'C', Numeric = 'N', Date = 'D', Logical = 'L' };

struct TagInfo {
  std::string name;        // at most 10 characters, stored upper-case
  std::string expression;  // key expression
  std::string filter;      // FOR expression, empty for none
  bool descending = false;
  bool unique = false;     // keep only the first entry of each key
  KeyType keyType = KeyType::Character;
  int keyLength = 0;       // bytes of an encoded key (numeric and date: 8, logical: 1), marker included
  // Keys of a tag over a nullable field start with a marker byte (0x00 for
  // NULL, 0x80 for a value) before the key of the value (index_key.h).
  bool nullable = false;
  // Bytes of the value's key, after the marker of a nullable tag.
  int ValueKeyLength() const { return nullable ? keyLength - 1 : keyLength; }
};

struct IndexEntry {
  std::string key;         // encoded, keyLength bytes
  std::uint32_t recno = 0;
  friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

class CdxTag {
 public:
  virtual ~CdxTag() = default;
  virtual const TagInfo& Info() const = 0;

  // Adds an entry. For a unique tag, an entry whose key is already present is
  // not added (the first record of a key stays the one listed); an entry
  // that is present (same key and record) is left as it is. Throws
  // Error(kErrUsage) for a key not keyLength bytes long and Error(kErrIndex)
  // when damaged pages are met (the file is then left as it was).
  virtual void Insert(std::string_view key, std::uint32_t recno) = 0;
  // Removes the entry; throws Error(kErrIndex) when it is not there.
  virtual void Remove(std::string_view key, std::uint32_t recno) = 0;

  // Navigation in tag order; nullopt past either end.
  virtual std::optional<IndexEntry> First() const = 0;
  virtual std::optional<IndexEntry> Last() const = 0;
  virtual std::optional<IndexEntry> Next(const IndexEntry& from) const = 0;
  virtual std::optional<IndexEntry> Prev(const IndexEntry& from) const = 0;
  // The first entry in tag order that does not come before `key`, comparing
  // entries on the first key.size() bytes (so a shorter key is a prefix
  // search). `found` tells whether that entry's key starts with `key`.
  virtual std::optional<IndexEntry> Seek(std::string_view key, bool& found) const = 0;

  virtual std::uint64_t EntryCount() const = 0;

  // Tells the tag the type of its key expression. Files written by this
  // engine record it; for files written elsewhere Info().keyType reads
  // Character until the table, which evaluates the expression, calls this
  // (numeric and date keys are stored with trailing zero bytes compressed,
  // character keys with trailing blanks).
  virtual void SetKeyType(KeyType type) { (void)type; }
  // Tells the tag that its keys carry the null marker byte (the table knows
  // from the key expression and the key length; the file does not say).
  virtual void SetNullable(bool nullable) { (void)nullable; }
};

class CdxFile {
 public:
  virtual ~CdxFile() = default;

  // Opens an index; throws Error(kErrOpen) or Error(kErrIndex) on a missing or
  // damaged file.
  static std::unique_ptr<CdxFile> Open(const std::string& path);
  // Creates (or replaces) an index with the given tags, each filled from its
  // entries (any order; unique tags keep the lowest record number of a key).
  static std::unique_ptr<CdxFile> Create(const std::string& path, const std::vector<TagInfo>& tags,
                                         const std::vector<std::vector<IndexEntry>>& entries);

  virtual std::size_t TagCount() const = 0;
  // Tags in the order of the file's tag directory (by name).
  virtual CdxTag& Tag(std::size_t i) = 0;
  // The tag whose name, or else whose key expression, equals `nameOrExpression`
  // without regard to case; null when none.
  virtual CdxTag* FindTag(std::string_view nameOrExpression) = 0;

  // Problems of the file's structure (page ranges, key order, counts); empty
  // when the file is sound. Never throws for damage: it reports it.
  virtual std::vector<std::string> Check() const = 0;
  // The file underneath, for holding writes in a batch (file_io.h).
  virtual BlockFile& File() = 0;
  // Reads the tag directory and the tag headers again and forgets every
  // page read so far, after another process changed the file (under its
  // lock). Tags obtained before are gone. Throws as Open does.
  virtual void Reload() = 0;
};

}  // namespace xbase

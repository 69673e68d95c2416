// Creating and opening compound indexes, finding tags, seeking, unique tags,
// and what happens to bad calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/temp_dir.h"
#include "tests/xbase/cdx_test_support.h"
#include "xbase/base/error.h"
#include "xbase/index/index_key.h"

namespace {

using namespace cdx_test;
using xbase::CdxFile;
using xbase::IndexEntry;
using xbase::KeyType;

int CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const xbase::Error& e) {
    return e.code();
  }
  return 0;
}

TEST(CdxFile, KeepsTagDefinitionsAndFindsTagsByNameOrExpression) {
  testing_support::TempDir dir;
  xbase::TagInfo byId = CharTag("t1", 12, true);
  byId.expression = "UPPER(id)";
  xbase::TagInfo byGuid = CharTag("T14", 22);
  byGuid.expression = "KXGUID";
  byGuid.filter = "!DELETED()";
  xbase::TagInfo byDue = CharTag("Due", 8, false, true);
  byDue.expression = "DUEON";
  byDue.keyType = KeyType::Date;
  CdxFile::Create(dir.File("ts.cdx"), {byId, byGuid, byDue}, {{}, {}, {}});

  auto file = CdxFile::Open(dir.File("ts.cdx"));
  ASSERT_EQ(file->TagCount(), 3u);
  EXPECT_EQ(file->Tag(0).Info().name, "DUE");  // directory order: by name
  EXPECT_EQ(file->Tag(1).Info().name, "T1");
  EXPECT_EQ(file->Tag(2).Info().name, "T14");
  const xbase::TagInfo& guid = file->Tag(2).Info();
  EXPECT_EQ(guid.expression, "KXGUID");
  EXPECT_EQ(guid.filter, "!DELETED()");
  EXPECT_EQ(guid.keyLength, 22);
  EXPECT_FALSE(guid.unique);
  EXPECT_TRUE(file->Tag(1).Info().unique);
  EXPECT_TRUE(file->Tag(0).Info().descending);
  EXPECT_EQ(file->Tag(0).Info().keyType, KeyType::Date);

  EXPECT_EQ(file->FindTag("t14"), &file->Tag(2));
  EXPECT_EQ(file->FindTag("kxguid"), &file->Tag(2));
  EXPECT_EQ(file->FindTag("upper(ID)"), &file->Tag(1));
  EXPECT_EQ(file->FindTag("T6"), nullptr);
  EXPECT_EQ(file->Check(), std::vector<std::string>{});
}

TEST(CdxFile, RefusesBadTagDefinitions) {
  testing_support::TempDir dir;
  const std::string path = dir.File("bad.cdx");
  xbase::TagInfo numeric = CharTag("N", 10);
  numeric.keyType = KeyType::Numeric;
  struct Case {
    const char* what;
    std::vector<xbase::TagInfo> tags;
    std::vector<std::vector<IndexEntry>> entries;
  };
  const Case cases[] = {
      {"name twice", {CharTag("A", 4), CharTag("a", 4)}, {{}, {}}},
      {"long name", {CharTag("ELEVENCHARS", 4)}, {{}}},
      {"empty name", {CharTag("", 4)}, {{}}},
      {"key too long", {CharTag("A", 241)}, {{}}},
      {"numeric not 8", {numeric}, {{}}},
      {"entry key length", {CharTag("A", 4)}, {{{"abc", 1}}}},
      {"entries missing", {CharTag("A", 4)}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf([&] { CdxFile::Create(path, c.tags, c.entries); }), xbase::kErrUsage) << c.what;
  }
}

TEST(CdxFile, SeeksFullAndPartialKeysInBothOrders) {
  testing_support::TempDir dir;
  const std::vector<IndexEntry> entries = {{"AB  ", 5}, {"ABC ", 2}, {"ABC ", 9}, {"B   ", 1}, {"BA  ", 4}};
  auto file = CdxFile::Create(dir.File("s.cdx"), {CharTag("UP", 4), CharTag("DOWN", 4, false, true)},
                              {entries, entries});
  xbase::CdxTag& up = *file->FindTag("UP");
  xbase::CdxTag& down = *file->FindTag("DOWN");
  struct Case {
    const char* key;
    bool descending;
    std::optional<Entry> want;
    bool found;
  };
  const Case cases[] = {
      {"ABC ", false, Entry{"ABC ", 2}, true},   // the first record of a key
      {"ABC", false, Entry{"ABC ", 2}, true},    // a prefix
      {"A", false, Entry{"AB  ", 5}, true},
      {"AA", false, Entry{"AB  ", 5}, false},    // not there: the entry after
      {"ABD", false, Entry{"B   ", 1}, false},
      {"C", false, std::nullopt, false},         // past the end
      {"", false, Entry{"AB  ", 5}, true},
      {"ABC ", true, Entry{"ABC ", 9}, true},    // descending: the last record first
      {"B", true, Entry{"BA  ", 4}, true},
      {"AC", true, Entry{"ABC ", 9}, false},
      {"A ", true, std::nullopt, false},          // everything sorts before it in this order
      {"Z", true, Entry{"BA  ", 4}, false},
  };
  for (const Case& c : cases) {
    bool found = !c.found;
    auto got = (c.descending ? down : up).Seek(c.key, found);
    EXPECT_EQ(got ? std::optional<Entry>(Entry{got->key, got->recno}) : std::nullopt, c.want)
        << "\"" << c.key << "\" " << c.descending;
    EXPECT_EQ(found, c.found) << "\"" << c.key << "\" " << c.descending;
  }
  const std::vector<Entry> ascending = WalkForward(up);
  EXPECT_EQ(WalkForward(down), std::vector<Entry>(ascending.rbegin(), ascending.rend()));
}

TEST(CdxFile, UniqueTagsListTheFirstRecordOfAKey) {
  testing_support::TempDir dir;
  auto file = CdxFile::Create(dir.File("u.cdx"), {CharTag("U", 3, true)},
                              {{{"BBB", 7}, {"AAA", 4}, {"BBB", 3}, {"AAA", 4}}});
  xbase::CdxTag& tag = file->Tag(0);
  EXPECT_EQ(WalkForward(tag), (std::vector<Entry>{{"AAA", 4}, {"BBB", 3}}));
  tag.Insert("AAA", 1);
  tag.Insert("CCC", 8);
  tag.Insert("CCC", 2);
  EXPECT_EQ(WalkForward(tag), (std::vector<Entry>{{"AAA", 4}, {"BBB", 3}, {"CCC", 8}}));
  EXPECT_EQ(tag.EntryCount(), 3u);
}

TEST(CdxFile, BadCallsAreRefusedAndChangeNothing) {
  testing_support::TempDir dir;
  auto file = CdxFile::Create(dir.File("b.cdx"), {CharTag("A", 4)}, {{{"ABCD", 1}}});
  xbase::CdxTag& tag = file->Tag(0);
  EXPECT_EQ(CodeOf([&] { tag.Remove("ABCD", 2); }), xbase::kErrIndex);
  EXPECT_EQ(CodeOf([&] { tag.Remove("ABCE", 1); }), xbase::kErrIndex);
  EXPECT_EQ(CodeOf([&] { tag.Insert("ABC", 1); }), xbase::kErrUsage);
  EXPECT_EQ(CodeOf([&] { file->Tag(5); }), xbase::kErrTagName);
  tag.Insert("ABCD", 1);  // already there: nothing to add
  EXPECT_EQ(WalkForward(tag), (std::vector<Entry>{{"ABCD", 1}}));
  EXPECT_EQ(tag.Next({"ZZ", 1}), std::nullopt);  // a position of the wrong length
  EXPECT_EQ(CodeOf([&] { CdxFile::Open(dir.File("missing.cdx")); }), xbase::kErrOpen);
}

TEST(CdxFile, EmptyTagsAndTagsEmptiedAgain) {
  testing_support::TempDir dir;
  auto file = CdxFile::Create(dir.File("e.cdx"), {CharTag("E", 6)}, {{}});
  xbase::CdxTag& tag = file->Tag(0);
  bool found = true;
  EXPECT_EQ(tag.First(), std::nullopt);
  EXPECT_EQ(tag.Last(), std::nullopt);
  EXPECT_EQ(tag.Seek("A", found), std::nullopt);
  EXPECT_FALSE(found);
  EXPECT_EQ(tag.EntryCount(), 0u);
  tag.Insert("ZZZZZZ", 3);
  tag.Remove("ZZZZZZ", 3);
  EXPECT_EQ(tag.First(), std::nullopt);
  EXPECT_EQ(file->Check(), std::vector<std::string>{});
}

// Removing everything from a large tag in random order and putting it back
// reuses the freed pages instead of growing the file.
TEST(CdxFile, LargeTagEmptiedAndRefilledReusesPages) {
  testing_support::TempDir dir;
  const std::string path = dir.File("big.cdx");
  std::vector<IndexEntry> entries;
  for (std::uint32_t i = 1; i <= 20000; ++i) entries.push_back({Pad("N" + std::to_string(i * 7919 % 20011), 12), i});
  auto file = CdxFile::Create(path, {CharTag("BIG", 12)}, {entries});
  xbase::CdxTag& tag = file->Tag(0);
  EXPECT_EQ(tag.EntryCount(), 20000u);
  EXPECT_EQ(WalkForward(tag).size(), 20000u);

  std::mt19937 rng(7);
  std::vector<IndexEntry> removal = entries;
  std::shuffle(removal.begin(), removal.end(), rng);
  std::shuffle(entries.begin(), entries.end(), rng);
  std::uintmax_t refilled = 0;
  for (int round = 0; round < 2; ++round) {
    for (const auto& e : removal) tag.Remove(e.key, e.recno);
    EXPECT_EQ(tag.First(), std::nullopt);
    EXPECT_EQ(file->Check(), std::vector<std::string>{});
    for (const auto& e : entries) tag.Insert(e.key, e.recno);
    EXPECT_EQ(tag.EntryCount(), 20000u);
    EXPECT_EQ(file->Check(), std::vector<std::string>{});
    if (round == 0) refilled = std::filesystem::file_size(path);
  }
  EXPECT_EQ(std::filesystem::file_size(path), refilled);
}

// Files written elsewhere do not record the key type; numeric keys read
// right once the table tells the tag its type.
TEST(CdxFile, KeyTypeGivenLaterForFilesThatDoNotRecordIt) {
  testing_support::TempDir dir;
  const std::string path = dir.File("n.cdx");
  xbase::TagInfo amount = CharTag("AMOUNT", 8);
  amount.keyType = KeyType::Numeric;
  std::vector<IndexEntry> entries;
  for (int i = -3; i <= 3; ++i) entries.push_back({xbase::EncodeKey(xbase::Value::Num(i), KeyType::Numeric, 8), 10u + i});
  CdxFile::Create(path, {amount}, {entries});
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1024 + 464);
    f.write("\0\0\0", 3);  // drop the note of the key type
  }
  auto file = CdxFile::Open(path);
  xbase::CdxTag& tag = file->Tag(0);
  EXPECT_EQ(tag.Info().keyType, KeyType::Character);
  tag.SetKeyType(KeyType::Numeric);
  std::vector<Entry> want;
  for (const auto& e : entries) want.emplace_back(e.key, e.recno);
  EXPECT_EQ(WalkForward(tag), want);
  EXPECT_EQ(tag.Info().keyType, KeyType::Numeric);
}

// The expression pool as other programs lay it out: the key expression at 0,
// the FOR expression right after it, each with its length; no free page is
// written 0. Headers of an earlier release, with the FOR position 0, read
// right and get the position with the next change of the file.
TEST(CdxFile, HeadersLayTheExpressionPoolOutAsOtherProgramsDo) {
  testing_support::TempDir dir;
  const std::string path = dir.File("f.cdx");
  xbase::TagInfo open = CharTag("OPEN", 4);
  open.expression = "STATUS";
  open.filter = "!CLEARED";
  CdxFile::Create(path, {open, CharTag("ID", 4)}, {{}, {}});
  auto le16 = [](const std::vector<unsigned char>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); };
  auto read = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  };
  auto bytes = read();
  const std::size_t tag = 2048;  // directory order: ID, then OPEN
  EXPECT_EQ(le16(bytes, tag + 508), 0);   // key expression position
  EXPECT_EQ(le16(bytes, tag + 510), 7);   // "STATUS" and its zero
  EXPECT_EQ(le16(bytes, tag + 504), 7);   // FOR expression position
  EXPECT_EQ(le16(bytes, tag + 506), 9);   // "!CLEARED" and its zero
  EXPECT_EQ(le16(bytes, 1024 + 504), 10);  // "UPPER(ID)": no FOR, right after
  EXPECT_EQ(le16(bytes, 1024 + 506), 1);
  EXPECT_EQ(le16(bytes, 504), 1);         // the directory: empty expressions
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 4, bytes.begin() + 8), std::vector<unsigned char>(4, 0));

  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(tag + 504);
    f.write("\0\0", 2);
    f.seekp(4);
    f.write("\xFF\xFF\xFF\xFF", 4);
  }
  {
    auto file = CdxFile::Open(path);
    EXPECT_EQ(file->Tag(1).Info().filter, "!CLEARED");
    EXPECT_EQ(file->Check(), std::vector<std::string>{});
  }
  EXPECT_EQ(le16(read(), tag + 504), 0);  // reading writes nothing
  {
    auto file = CdxFile::Open(path);
    file->Tag(0).Insert(Pad("A", 4), 1);
  }
  bytes = read();
  EXPECT_EQ(le16(bytes, tag + 504), 7);
  EXPECT_EQ(CdxFile::Open(path)->Tag(1).Info().filter, "!CLEARED");

  // Writers that leave the positions and lengths 0: the expressions are read
  // up to their zero bytes.
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(tag + 504);
    f.write("\0\0\0\0\0\0\0\0", 8);
  }
  auto file = CdxFile::Open(path);
  EXPECT_EQ(file->Tag(1).Info().expression, "STATUS");
  EXPECT_EQ(file->Tag(1).Info().filter, "!CLEARED");
}

}  // namespace

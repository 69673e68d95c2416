// Random insert and remove sequences on a tag, compared after every stretch
// with a model of its entries, and again after reopening the file.

#include <gtest/gtest.h>

#include <map>

#include "tests/support/temp_dir.h"
#include "tests/xbase/cdx_test_support.h"
#include "xbase/index/index_key.h"

namespace {

using namespace cdx_test;
using xbase::CdxFile;
using xbase::CdxTag;

// Each Config is one instance of the suite, named by its name field.
struct Config {
  const char* name;
  int keyLength;
  int distinct;  // distinct keys drawn; small counts give many duplicates
  bool unique;
  bool descending;
  xbase::KeyType keyType;
  int ops;
  bool ascending = false;  // keys grow with every insert, as new records often do
};

std::string MakeKey(const Config& c, std::mt19937& rng) {
  if (c.ascending) {
    // The counter is static, so it keeps rising across every call and across both ascending
    // configs in the process. Zero padding makes text order match counting order, so each key
    // sorts after every earlier one.
    static int next = 0;
    char text[16];
    std::snprintf(text, sizeof text, "A%08d", ++next);
    return Pad(text, c.keyLength);
  }
  if (c.keyType == xbase::KeyType::Numeric) {
    // The range is ±distinct/2, halved into steps of 0.5. For distinct 400 this gives 401 values
    // from -100.0 to 100.0. The encoded key is always 8 bytes long, matching the numeric config.
    std::uniform_int_distribution<int> pick(-c.distinct / 2, c.distinct / 2);
    return xbase::EncodeKey(xbase::Value::Num(pick(rng) * 0.5), xbase::KeyType::Numeric, 8);
  }
  return RandomKey(rng, c.keyLength, c.distinct);
}

// The entry Seek should find, worked out from the model by brute force.
std::optional<Entry> ExpectedSeek(const Model& model, const std::string& key, bool descending) {
  // Walks the model from its first entry and compares only the first key.size() characters of each
  // key, so a prefix counts as equal. Ascending, the answer is the first entry at or above the
  // key. Descending, it is the last entry at or below it. For example, entries AB/5, ABC/2 and B/1
  // with key "AC" give B/1 ascending and ABC/2 descending.
  std::optional<Entry> best;
  for (const Entry& e : model) {
    const int c = e.first.compare(0, key.size(), key);
    if (!descending && c >= 0) return e;
    if (descending && c <= 0) best = e;
  }
  return best;
}

class TagModelTest : public ::testing::TestWithParam<Config> {};

TEST_P(TagModelTest, MatchesModelThroughInsertsRemovesAndReopen) {
  const Config c = GetParam();
  testing_support::TempDir dir;
  const std::string path = dir.File("model.cdx");
  // The seed depends only on the key length, so configs with equal lengths draw the same sequence.
  std::mt19937 rng(12345u + static_cast<unsigned>(c.keyLength));
  std::uniform_int_distribution<std::uint32_t> recnos(1, 60000);

  xbase::TagInfo info = CharTag("MODEL", c.keyLength, c.unique, c.descending);
  info.keyType = c.keyType;
  Model model;
  // For a unique tag, add drops any later record for a key it already holds. After a remove, the
  // key can be listed again.
  std::map<std::string, std::uint32_t> firstOfKey;  // unique tags: the record listed for a key
  auto add = [&](const std::string& key, std::uint32_t recno) {
    if (c.unique) {
      if (firstOfKey.count(key)) return;
      firstOfKey[key] = recno;
    }
    model.insert({key, recno});
  };

  // A bulk-built start, then single changes.
  std::vector<xbase::IndexEntry> initial;
  // For example, 4000 ops start with 666 bulk entries.
  for (int i = 0; i < c.ops / 6; ++i) initial.push_back({MakeKey(c, rng), recnos(rng)});
  {
    // The sort makes a unique model keep the lowest record number of each key, the one the created
    // tag lists. Create itself gets the unsorted entries.
    std::vector<xbase::IndexEntry> sorted = initial;
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return std::tie(a.key, a.recno) < std::tie(b.key, b.recno); });
    for (const auto& e : sorted) add(e.key, e.recno);
  }
  auto file = CdxFile::Create(path, {info}, {initial});
  CdxTag* tag = &file->Tag(0);

  auto verify = [&](const char* when) {
    SCOPED_TRACE(when);
    const std::vector<Entry> want = InTagOrder(model, c.descending);
    ASSERT_EQ(WalkForward(*tag), want);
    ASSERT_EQ(WalkBackward(*tag), want);
    ASSERT_EQ(tag->EntryCount(), model.size());
    ASSERT_EQ(file->Check(), std::vector<std::string>{});
  };
  verify("after create");

  for (int op = 0; op < c.ops; ++op) {
    // Grow for the first two thirds, then shrink, so that pages split,
    // merge, empty out and the root moves both ways.
    const bool grow = op < c.ops * 2 / 3;
    // Inserts run at 65% in the growing phase and 25% after it. An empty model always inserts, so
    // removes never run on nothing.
    const bool insert = model.empty() || (rng() % 100) < (grow ? 65u : 25u);
    if (insert) {
      std::string key = MakeKey(c, rng);
      // One record in twenty is multiplied by 997, reaching up to 59,820,000 to exercise large
      // record numbers.
      std::uint32_t recno = recnos(rng) * (rng() % 20 == 0 ? 997u : 1u);
      tag->Insert(key, recno);
      add(key, recno);
    } else {
      // The entry to remove is drawn from the model, so it is always present in the tag.
      auto it = model.begin();
      std::advance(it, static_cast<long>(rng() % model.size()));
      tag->Remove(it->first, it->second);
      if (c.unique) firstOfKey.erase(it->first);
      model.erase(it);
    }
    // Verifies at ops 499, 999 and so on.
    if (op % 500 == 499) verify("during changes");
  }
  verify("after changes");

  for (int i = 0; i < 50; ++i) {
    std::string key = MakeKey(c, rng);
    // Odd rounds cut the key to 1 + i % keyLength characters. For example, i = 11 with length 10
    // seeks 2 characters.
    if (i % 2 == 1) key.resize(static_cast<std::size_t>(1 + i % c.keyLength));  // a prefix seek
    bool found = false;
    auto got = tag->Seek(key, found);
    auto want = ExpectedSeek(model, key, c.descending);
    ASSERT_EQ(got.has_value(), want.has_value()) << "seek " << i;
    if (want) {
      EXPECT_EQ(Entry(got->key, got->recno), *want) << "seek " << i;
      // found must be true exactly when the returned entry starts with the sought key.
      EXPECT_EQ(found, want->first.compare(0, key.size(), key) == 0);
    } else {
      EXPECT_FALSE(found);
    }
  }

  // The tag pointer dangles once the file is reset, so it is taken again from the reopened file.
  // Reopening reads everything back from disk.
  file.reset();
  file = CdxFile::Open(path);
  tag = &file->Tag(0);
  verify("after reopening");
  // The key type must survive reopening, including the numeric config.
  EXPECT_EQ(tag->Info().keyType, c.keyType);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, TagModelTest,
    ::testing::Values(Config{"ShortKeysManyDuplicates", 10, 40, false, false, xbase::KeyType::Character, 4000},
                      Config{"LongKeys", 240, 300, false, false, xbase::KeyType::Character, 1500},
                      Config{"MidKeysManyDistinct", 30, 5000, false, false, xbase::KeyType::Character, 4000},
                      Config{"Unique", 12, 300, true, false, xbase::KeyType::Character, 3000},
                      Config{"Descending", 10, 200, false, true, xbase::KeyType::Character, 3000},
                      Config{"DescendingUnique", 240, 100, true, true, xbase::KeyType::Character, 1000},
                      Config{"NumericKeys", 8, 400, false, false, xbase::KeyType::Numeric, 3000},
                      Config{"AscendingAppends", 12, 0, false, false, xbase::KeyType::Character, 3000, true},
                      Config{"AscendingAppendsLongKeys", 200, 0, false, false, xbase::KeyType::Character, 800, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

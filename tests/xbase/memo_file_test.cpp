// The memo file: texts of any length, reuse of blocks by a changed memo that
// still fits, and a damaged next-free pointer that must not lead to
// overwriting.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "xbase/base/error.h"
#include "xbase/format/memo_file.h"

namespace {

TEST(MemoFile, ReusesBlocksWhenTheTextFitsAndAppendsOtherwise) {
  testing_support::TempDir dir;
  auto memo = xbase::MemoFile::Create(dir.File("m.fpt"));
  EXPECT_EQ(memo->BlockSize(), 64u);
  EXPECT_EQ(memo->Write(0, ""), 0u);
  std::uint32_t a = memo->Write(0, std::string(100, 'a'));  // two blocks
  std::uint32_t b = memo->Write(0, "b");
  EXPECT_EQ(a, 8u);
  EXPECT_EQ(b, 10u);
  EXPECT_EQ(memo->Write(a, std::string(120, 'A')), a);  // 128 bytes with its head: still two blocks
  std::uint32_t moved = memo->Write(a, std::string(121, 'A'));
  EXPECT_GT(moved, b);
  EXPECT_EQ(memo->Read(b), "b");
  EXPECT_EQ(memo->Read(moved), std::string(121, 'A'));
  std::string big(1 << 20, 'z');
  big[12345] = '\0';  // any bytes
  std::uint32_t large = memo->Write(0, big);
  auto reopened = xbase::MemoFile::Open(dir.File("m.fpt"));
  EXPECT_EQ(reopened->Read(large), big);
  EXPECT_EQ(reopened->Read(b), "b");
  EXPECT_THROW(reopened->Read(large + 100000), xbase::Error);
}

TEST(MemoFile, ADamagedNextFreePointerDoesNotOverwrite) {
  testing_support::TempDir dir;
  std::uint32_t first;
  {
    auto memo = xbase::MemoFile::Create(dir.File("m.fpt"));
    first = memo->Write(0, "keep me");
  }
  {
    // Point the next free block back at the first memo.
    auto raw = xbase::BlockFile::Open(dir.File("m.fpt"));
    const unsigned char header[4] = {0, 0, 0, 8};
    raw->Write(0, header, 4);
  }
  auto memo = xbase::MemoFile::Open(dir.File("m.fpt"));
  std::uint32_t second = memo->Write(0, "new text");
  EXPECT_NE(second, first);
  EXPECT_EQ(memo->Read(first), "keep me");
  EXPECT_EQ(memo->Read(second), "new text");
}

}  // namespace

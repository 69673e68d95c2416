// Table variants met in the field: Visual FoxPro tables with binary field
// types and 4-byte memo pointers, and tables in other code pages.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

namespace {

// Writes the n low-order bytes of v at `at`, lowest byte first. For example, v = 520 with n = 2
// writes bytes 0x08 and 0x02.
void PutLe(std::string& b, std::size_t at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A Visual FoxPro table of one record, written byte by byte.
void WriteVisualTable(const std::string& dbf, const std::string& fpt) {
  struct F {
    const char* name;
    char type;
    int length;
    int decimals;
    int flags;
  } fields[] = {{"NAME", 'C', 5, 0, 0}, {"N", 'I', 4, 0, 0},     {"AMT", 'B', 8, 2, 0},
                {"PAY", 'Y', 8, 4, 0},  {"WHEN", 'T', 8, 0, 0},  {"NOTES", 'M', 4, 0, 0},
                {"_NullFlags", '0', 1, 0, 5}};
  // The record length is 39: one byte for the delete mark, then 5 + 4 + 8 + 8 + 8 + 4 + 1 for the
  // seven fields.
  const int count = 7, recordLength = 1 + 5 + 4 + 8 + 8 + 8 + 4 + 1;
  // The header is 520 bytes: 32, plus 32 for each of the seven descriptors, plus the terminator
  // byte, plus 263.
  const int headerLength = 32 + 32 * count + 1 + 263;
  std::string b(static_cast<std::size_t>(headerLength + recordLength), '\0');
  b[0] = 0x30;
  b[1] = 124; b[2] = 1; b[3] = 2;
  PutLe(b, 4, 1, 4);
  PutLe(b, 8, headerLength, 2);
  PutLe(b, 10, recordLength, 2);
  b[28] = 0x02;
  b[29] = 0x03;
  // Field data starts at byte 1 of the record, after the delete mark. The running offsets come out
  // as 1, 6, 10, 18, 26, 34 and 38, the offsets the record bytes below are written at.
  int offset = 1;
  for (int i = 0; i < count; ++i) {
    std::size_t d = 32 + 32 * static_cast<std::size_t>(i);
    std::memcpy(&b[d], fields[i].name, std::strlen(fields[i].name));
    b[d + 11] = fields[i].type;
    PutLe(b, d + 12, static_cast<std::uint64_t>(offset), 4);
    b[d + 16] = static_cast<char>(fields[i].length);
    b[d + 17] = static_cast<char>(fields[i].decimals);
    b[d + 18] = static_cast<char>(fields[i].flags);
    offset += fields[i].length;
  }
  b[32 + 32 * count] = 0x0D;
  std::size_t r = static_cast<std::size_t>(headerLength);
  // A space in the first byte leaves the record not deleted.
  b[r] = ' ';
  std::memcpy(&b[r + 1], "Vfp\xE9 ", 5);
  // -42 is masked to its low 32 bits, so the four bytes hold its two's-complement form.
  PutLe(b, r + 6, static_cast<std::uint64_t>(-42) & 0xFFFFFFFF, 4);
  double amt = 1234.5;
  std::memcpy(&b[r + 10], &amt, 8);
  PutLe(b, r + 18, 123456789, 8);        // 12345.6789
  PutLe(b, r + 26, 2460315, 4);          // 2024-01-05
  // The time part in milliseconds: 13 hours and 7 seconds, read back as 130007.
  PutLe(b, r + 30, (13 * 3600 + 7) * 1000, 4);
  // Block 8 times the 64-byte block size is offset 512, where the memo file's header ends.
  PutLe(b, r + 34, 8, 4);                // memo at block 8
  std::ofstream(dbf, std::ios::binary) << b;

  std::string m(512 + 64, '\0');
  // Block 9 begins at 9 × 64 = 576, the end of this file.
  m[3] = 9;   // next free block
  m[7] = 64;  // block size
  m[512 + 3] = 1;
  // The low byte of the memo length, which is stored with its highest byte first in bytes 4 to 7
  // of the block.
  m[512 + 7] = 5;
  std::memcpy(&m[512 + 8], "hello", 5);
  std::ofstream(fpt, std::ios::binary) << m;
}

TEST(DbfFormats, VisualFoxProTablesRead) {
  testing_support::TempDir dir;
  WriteVisualTable(dir.File("v.dbf"), dir.File("v.fpt"));
  CODE4 c4;
  DATA4* d4 = d4open(&c4, dir.File("v.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  ASSERT_EQ(d4top(d4), r4success);
  EXPECT_EQ(f4str(d4field(d4, "name")), "Vfpé ");
  EXPECT_EQ(f4long(d4field(d4, "n")), -42);
  EXPECT_DOUBLE_EQ(f4double(d4field(d4, "amt")), 1234.5);
  EXPECT_DOUBLE_EQ(f4double(d4field(d4, "pay")), 12345.6789);
  EXPECT_EQ(f4str(d4field(d4, "pay")), "12345.6789");
  EXPECT_EQ(f4str(d4field(d4, "when")), "20240105130007");
  EXPECT_EQ(f4memo_str(d4field(d4, "notes")), "hello");
  // Writing keeps the binary forms.
  ASSERT_EQ(f4assign_long(d4field(d4, "n"), 7), 0) << c4.errorText;
  // 300 bytes span more than one 64-byte block, so the write has to place the memo in new blocks.
  ASSERT_EQ(f4memo_assign(d4field(d4, "notes"), std::string(300, 'v')), 0);
  CODE4 other;
  // A second handle reads from the files on disk, so these checks see what the writes above
  // stored.
  DATA4* again = d4open(&other, dir.File("v.dbf").c_str());
  ASSERT_EQ(d4top(again), r4success);
  EXPECT_EQ(f4long(d4field(again, "n")), 7);
  EXPECT_EQ(f4memo_str(d4field(again, "notes")), std::string(300, 'v'));
  EXPECT_EQ(c4.errorCode, 0);
}

TEST(DbfFormats, TheHeaderCodePageDecidesTheText) {
  testing_support::TempDir dir;
  {
    CODE4 c4;
    // The table is created in its own scope, so it is opened again below with no handle left open.
    DATA4* d4 = d4create(&c4, dir.File("cp.dbf").c_str(), {{"name", 'C', 10, 0}});
    ASSERT_NE(d4, nullptr);
    d4append_start(d4, 0);
    d4blank(d4);
    ASSERT_EQ(d4append(d4), 0);
  }
  std::string path = dir.File("cp.dbf");
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // Overwrites only the code page byte of the header.
    f.seekp(29);
    f.put(static_cast<char>(0x65));  // code page 866
  }
  CODE4 c4;
  DATA4* d4 = d4open(&c4, path.c_str());
  ASSERT_NE(d4, nullptr);
  EXPECT_EQ(d4code_page(d4), 866);
  ASSERT_EQ(d4top(d4), r4success);
  // The text is given in UTF-8 and has to be converted into the table's code page to be stored.
  EXPECT_EQ(f4assign(d4field(d4, "name"), "Привет"), 0) << c4.errorText;
  EXPECT_EQ(f4trmstr(d4field(d4, "name")), "Привет");
  // The euro sign has no byte in this code page, so the assign fails with the code-page error and
  // names the field.
  EXPECT_LT(f4assign(d4field(d4, "name"), "5 €"), 0);
  EXPECT_EQ(c4.errorCode, xbase::kErrCodePage);
  EXPECT_NE(c4.errorText.find("NAME"), std::string::npos) << c4.errorText;
  // A failed assign leaves the field as it was.
  EXPECT_EQ(f4trmstr(d4field(d4, "name")), "Привет");
  // Stored as one byte per letter.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The six letters fill six bytes, and four spaces pad the field to its ten-byte width.
  EXPECT_NE(bytes.find("\x8F\xE0\xA8\xA2\xA5\xE2    "), std::string::npos);
}

}  // namespace

// Held writes of a file (a write batch): while they are held, every read sees
// them; when they are flushed the file holds exactly what a file written
// directly would hold.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "tests/support/temp_dir.h"
#include "xbase/base/file_io.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A model of the file: writes past the end leave zeros in the gap.
void ModelWrite(std::string& model, std::uint64_t offset, const std::string& bytes) {
  if (model.size() < offset + bytes.size()) model.resize(offset + bytes.size(), '\0');
  model.replace(offset, bytes.size(), bytes);
}

TEST(BlockFile, HeldWritesReadBackAndFlushToTheSameBytes) {
  testing_support::TempDir dir;
  const std::string path = dir.File("data.bin");
  auto file = xbase::BlockFile::Create(path);
  std::string model(3000, 'x');
  file->Write(0, model.data(), model.size());

  std::mt19937 rng(7);
  auto pick = [&](std::uint32_t n) { return rng() % n; };
  for (int round = 0; round < 3; ++round) {
    file->HoldWrites();
    for (int i = 0; i < 400; ++i) {
      // Appends at the end, overwrites inside held runs and on disk, writes
      // bridging several runs, gaps past the end, and runs longer than the
      // size at which a run stops growing.
      std::uint64_t offset;
      std::size_t length;
      switch (pick(5)) {
        case 0: offset = model.size(); length = 1 + pick(700); break;
        case 1: offset = pick(static_cast<std::uint32_t>(model.size())); length = 1 + pick(40); break;
        case 2: offset = pick(static_cast<std::uint32_t>(model.size())); length = 1 + pick(5000); break;
        case 3: offset = model.size() + pick(900); length = 1 + pick(300); break;
        default: offset = model.size(); length = 70000 + pick(1000); break;
      }
      std::string bytes(length, '\0');
      for (auto& c : bytes) c = static_cast<char>('a' + pick(26));
      file->Write(offset, bytes.data(), bytes.size());
      ModelWrite(model, offset, bytes);
      ASSERT_EQ(file->Size(), model.size());

      const std::uint64_t at = pick(static_cast<std::uint32_t>(model.size()));
      std::string seen(1 + pick(9000), '?');
      const std::size_t got = file->ReadSome(at, seen.data(), seen.size());
      ASSERT_EQ(seen.substr(0, got), model.substr(at, seen.size())) << "round " << round << ", write " << i;
    }
    EXPECT_GT(file->HeldBytes(), 0u);
    file->FlushWrites();
    EXPECT_EQ(file->HeldBytes(), 0u);
    EXPECT_FALSE(file->Holding());
    ASSERT_EQ(FileBytes(path), model) << "round " << round;
  }
}

TEST(BlockFile, TruncateWritesWhatIsHeldFirstAndKeepsHolding) {
  testing_support::TempDir dir;
  const std::string path = dir.File("data.bin");
  auto file = xbase::BlockFile::Create(path);
  file->HoldWrites();
  file->Write(0, "abcdefgh", 8);
  file->Truncate(4);
  EXPECT_TRUE(file->Holding());
  EXPECT_EQ(FileBytes(path), "abcd");
  file->Write(4, "XY", 2);
  EXPECT_EQ(FileBytes(path), "abcd");  // held again
  char seen[6];
  file->Read(0, seen, 6);
  EXPECT_EQ(std::string(seen, 6), "abcdXY");
  file.reset();  // closing writes what is still held
  EXPECT_EQ(FileBytes(path), "abcdXY");
}

}  // namespace

// Damaged index files: opening, walking and changing them reports an index
// error naming the tag and page, never crashes or hangs, and writes nothing
// over the file; Check lists the damage.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/temp_dir.h"
#include "tests/xbase/cdx_test_support.h"
#include "xbase/base/error.h"
#include "xbase/index/cdx_node.h"

namespace {

using namespace cdx_test;
using xbase::CdxFile;

constexpr std::uint32_t kTagHeader = 1024;  // the first tag's header in files this engine creates
constexpr int kKeyLength = 10;

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
  f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void WriteAt(const std::string& path, std::uint64_t offset, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t LE32(const std::string& s, std::size_t at) {
  return xbase::cdx::GetLE32(reinterpret_cast<const std::uint8_t*>(s.data() + at));
}

std::string BE32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Offset of child pointer i within an interior page.
std::uint32_t ChildField(std::uint32_t page, int i) { return page + 12 + i * (kKeyLength + 8) + kKeyLength + 4; }

class DamagedIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<xbase::IndexEntry> entries;
    for (std::uint32_t i = 1; i <= 3000; ++i) entries.push_back({Pad("K" + std::to_string(i * 31 % 3001), kKeyLength), i});
    CdxFile::Create(path_, {CharTag("MAIN", kKeyLength), CharTag("OTHER", kKeyLength)}, {entries, entries});
    image_ = ReadAll(path_);
    root_ = LE32(image_, kTagHeader);
    firstChild_ = BE32Read(ChildField(root_, 0));
  }

  std::uint32_t BE32Read(std::uint32_t at) const {
    const auto* p = reinterpret_cast<const std::uint8_t*>(image_.data() + at);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
  }

  // Opens the damaged file, walks and changes the tag MAIN. Every failure
  // must be an engine error; returns the codes met and Check's findings.
  struct Outcome {
    std::vector<int> codes;
    std::vector<std::string> problems;
    std::string message;
  };
  Outcome Exercise() {
    Outcome out;
    auto attempt = [&](const std::function<void()>& f) {
      try {
        f();
      } catch (const xbase::Error& e) {
        out.codes.push_back(e.code());
        if (out.message.empty()) out.message = e.what();
      }
    };
    std::unique_ptr<CdxFile> file;
    attempt([&] { file = CdxFile::Open(path_); });
    if (!file) return out;
    xbase::CdxTag* tag = file->FindTag("MAIN");
    if (tag == nullptr) return out;
    attempt([&] { WalkForward(*tag); });
    attempt([&] { WalkBackward(*tag); });
    attempt([&] { tag->EntryCount(); });
    attempt([&] { bool f; tag->Seek("K2", f); });
    // A change that fails leaves the file as it was.
    for (std::uint32_t i = 0; i < 200; ++i) {
      const std::string before = ReadAll(path_);
      bool failed = false;
      attempt([&] {
        failed = true;
        tag->Insert(Pad("K1" + std::to_string(i), kKeyLength), 5000 + i);
        failed = false;
      });
      if (failed) {
        EXPECT_TRUE(ReadAll(path_) == before) << "a failed insert wrote to the file";
        break;
      }
    }
    out.problems = file->Check();
    return out;
  }

  testing_support::TempDir dir_;
  std::string path_ = dir_.File("damaged.cdx");
  std::string image_;
  std::uint32_t root_ = 0;
  std::uint32_t firstChild_ = 0;
};

TEST_F(DamagedIndex, SoundFileHasNoProblems) {
  Outcome o = Exercise();
  EXPECT_TRUE(o.codes.empty()) << o.message;
  EXPECT_TRUE(o.problems.empty());
}

TEST_F(DamagedIndex, EachKindOfDamageIsReportedAsAnIndexError) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    bool opens;  // the file still opens (the damage lies in one tag's tree)
  };
  const std::vector<Case> cases = {
      {"child pointer past the end", [&] { WriteAt(path_, ChildField(root_, 0), BE32(0x7FFFFE00)); }, true},
      {"child pointer off a page boundary", [&] { WriteAt(path_, ChildField(root_, 1), BE32(firstChild_ + 3)); }, true},
      {"child pointer to the root", [&] { WriteAt(path_, ChildField(root_, 0), BE32(root_)); }, true},
      {"child pointer to a tag header", [&] { WriteAt(path_, ChildField(root_, 0), BE32(kTagHeader)); }, true},
      {"garbage over a leaf", [&] { WriteAt(path_, firstChild_, std::string(512, '\xA7')); }, true},
      {"key count too large", [&] { WriteAt(path_, root_ + 2, std::string("\x7F\x00", 2)); }, true},
      {"leaf sibling loop", [&] { WriteAt(path_, firstChild_ + 8, std::string(4, '\0') ); }, true},
      {"key length out of range", [&] { WriteAt(path_, kTagHeader + 12, std::string("\x00\x00", 2)); }, false},
      {"tag header offset out of range", [&] {
         // The directory's only leaf is the file's last page; its first
         // entry's record number is the header offset of tag MAIN.
         const std::uint32_t dirRoot = LE32(image_, 0);
         std::string page = image_.substr(dirRoot, 512);
         page[24] = '\x01';  // record number 1: not a header offset
         WriteAt(path_, dirRoot, page);
       }, false},
      {"file truncated", [&] { std::filesystem::resize_file(path_, image_.size() / 2); }, false},
      {"file cut to a stub", [&] { std::filesystem::resize_file(path_, 100); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream f(path_, std::ios::binary | std::ios::trunc);
      f.write(image_.data(), static_cast<std::streamsize>(image_.size()));
    }
    c.damage();
    Outcome o = Exercise();
    for (int code : o.codes) EXPECT_EQ(code, xbase::kErrIndex) << o.message;
    if (c.opens) {
      EXPECT_FALSE(o.problems.empty());
      for (const std::string& p : o.problems) EXPECT_NE(p.find("tag MAIN, page 0x"), std::string::npos) << p;
    } else {
      ASSERT_FALSE(o.codes.empty());
    }
  }
}

}  // namespace

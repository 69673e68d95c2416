#include "xbase/commit_journal.h"

#include <cctype>
#include <cstring>

#include "xbase/error.h"
#include "xbase/file_io.h"

namespace xbase {
namespace {

// "PJ1", the tag, the number of runs; per run its file, offset, length and
// bytes; last an FNV-1a hash of everything before it.
constexpr char kMagic[4] = {'P', 'J', '1', '\0'};

void Put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool Get(const std::string& in, std::size_t& at, int bytes, std::uint64_t& value) {
  if (in.size() < at + static_cast<std::size_t>(bytes)) return false;
  value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  at += static_cast<std::size_t>(bytes);
  return true;
}

std::uint64_t Hash(const char* data, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

std::string JournalPath(const std::string& tablePath) {
  const bool upper = !tablePath.empty() && std::isupper(static_cast<unsigned char>(tablePath.back()));
  if (tablePath.size() < 3) return tablePath + (upper ? ".DBJ" : ".dbj");
  return tablePath.substr(0, tablePath.size() - 3) + (upper ? "DBJ" : "dbj");
}

std::unique_ptr<BlockFile> WriteJournal(const std::string& path, std::uint16_t tag, const std::vector<JournalRun>& runs) {
  std::string out(kMagic, sizeof kMagic);
  Put(out, tag, 2);
  Put(out, runs.size(), 4);
  for (const JournalRun& run : runs) {
    Put(out, run.file, 1);
    Put(out, run.offset, 8);
    Put(out, run.bytes.size(), 4);
    out += run.bytes;
  }
  Put(out, Hash(out.data(), out.size()), 8);
  std::unique_ptr<BlockFile> file = BlockFile::Create(path);
  file->Write(0, out.data(), out.size());
  return file;
}

std::optional<std::vector<JournalRun>> ReadJournal(const std::string& path, std::uint16_t tag) {
  if (!FileExists(path)) return std::nullopt;
  std::string in;
  try {
    auto file = BlockFile::Open(path, false);
    in.resize(file->Size());
    file->Read(0, in.data(), in.size());
  } catch (const Error&) {
    return std::nullopt;
  }
  if (in.size() < sizeof kMagic || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  std::size_t at = sizeof kMagic;
  std::uint64_t storedTag = 0, count = 0;
  if (!Get(in, at, 2, storedTag) || storedTag != tag || !Get(in, at, 4, count)) return std::nullopt;
  std::vector<JournalRun> runs;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t file = 0, offset = 0, length = 0;
    if (!Get(in, at, 1, file) || !Get(in, at, 8, offset) || !Get(in, at, 4, length) || file > 1) return std::nullopt;
    if (in.size() < at + length) return std::nullopt;
    runs.push_back({static_cast<JournalRun::File>(file), offset, in.substr(at, length)});
    at += length;
  }
  const std::size_t end = at;
  std::uint64_t hash = 0;
  if (!Get(in, at, 8, hash) || hash != Hash(in.data(), end)) return std::nullopt;
  return runs;
}

}  // namespace xbase

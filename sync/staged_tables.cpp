#include "sync/staged_tables.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "store/codebase_rowset.h"
#include "store/db_exception.h"
#include "xbase/table.h"

namespace task_sync {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void Fail(const std::string& what, const std::error_code& error) {
  throw CDBException(std::string(CodeBaseRowset::kExceptionPrefix) + what + ": " + error.message(), -1);
}

// The .fpt and .cdx beside a table file, in the case of its extension.
std::vector<std::string> CompanionsOf(const std::string& table) {
  const bool upper = !table.empty() && std::isupper(static_cast<unsigned char>(table.back()));
  return {xbase::SiblingPath(table, upper ? "FPT" : "fpt"), xbase::SiblingPath(table, upper ? "CDX" : "cdx")};
}

}  // namespace

StagedTables::~StagedTables() {
  std::error_code ignored;
  for (const std::string& folder : folders_) fs::remove_all(folder, ignored);
}

std::string StagedTables::FolderFor(const std::string& original) {
  static std::atomic<unsigned> counter{0};
  const fs::path parent = fs::path(original).parent_path();
  for (const std::string& folder : folders_) {
    if (fs::path(folder).parent_path() == parent) return folder;
  }
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path folder = parent / (".papyrel-staging-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(counter.fetch_add(1)));
    if (fs::create_directory(folder, error)) {
      folders_.push_back(folder.string());
      return folders_.back();
    }
    if (error) break;
  }
  Fail("cannot make a staging folder in " + parent.string(), error);
}

std::string StagedTables::Stage(const std::string& tablePath) {
  const std::string table = xbase::FindFileIgnoringCase(tablePath);
  if (table.empty()) return tablePath;
  for (const File& file : files_) {
    if (file.original == table) return file.staged;
  }
  const std::string folder = FolderFor(table);
  std::vector<std::string> originals;
  for (const std::string& companion : CompanionsOf(table)) {
    const std::string found = xbase::FindFileIgnoringCase(companion);
    if (!found.empty()) originals.push_back(found);
  }
  originals.push_back(table);
  std::string stagedTable;
  for (const std::string& original : originals) {
    const std::string staged = (fs::path(folder) / fs::path(original).filename()).string();
    std::error_code error;
    fs::copy_file(original, staged, fs::copy_options::overwrite_existing, error);
    if (error) Fail("cannot copy " + original + " for the change", error);
    files_.push_back({staged, original});
    stagedTable = staged;
  }
  return stagedTable;
}

void StagedTables::Commit() {
  // Table files last: a table file is what opens the other two.
  std::vector<File> order = files_;
  std::stable_partition(order.begin(), order.end(), [](const File& f) {
    const std::string ext = fs::path(f.original).extension().string();
    return ext != ".dbf" && ext != ".DBF";
  });
  for (const File& file : order) {
    std::error_code error;
    fs::rename(file.staged, file.original, error);
    if (error) Fail("cannot put " + file.original + " in place", error);
  }
  files_.clear();
}

}  // namespace task_sync

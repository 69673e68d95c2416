/*
 * Implements TaskCopy's two copy operations and turns copy and sync results into readable lines.
 * The simple Copy replaces the destination's ts.mdb through a temporary file. The full Copy first
 * works out which destination tables its options will read and write and holds them for the whole
 * copy. It then copies issues and their annotations under a history recorder, then types and
 * views. At the end it forces the held tables' files to disk and notifies the host if views
 * changed.
 */
#include "sync/task_copy.h"

#include <filesystem>
#include <system_error>

#include "history/table_recorder.h"
#include "host/host_services.h"
#include "sync/copy_notifications.h"
#include "sync/issue_copy.h"
#include "sync/left_staging.h"
#include "sync/settings_copy.h"
#include "sync/table_hold.h"
#include "xbase/table/durability.h"

namespace {

constexpr const char* kOverwriteQuestion = "Are you sure you want to overwite the issues.";

// Base paths may use either separator.
std::filesystem::path LocalPath(std::string path) {
  // Example: "dir\\proj" becomes "dir/proj".
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return std::filesystem::path(path);
}

// Copies `from` over `to` through a temporary file beside `to`, so that a
// failed copy leaves the old file in place.
bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  // A missing or non-regular source fails before the destination is touched.
  if (!std::filesystem::is_regular_file(from, error)) return false;
  std::filesystem::path temporary = to;
  // Example: "dir/projts.mdb" gets the temporary "dir/projts.mdb.copying".
  temporary += ".copying";
  if (!std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, error)) {
    // A partial temporary is removed, and the destination stays as it was.
    std::filesystem::remove(temporary, error);
    return false;
  }
  // The rename replaces `to` with the finished copy. If it fails, the temporary is removed and the
  // old file remains.
  std::filesystem::rename(temporary, to, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace

bool TaskCopy::Copy(const std::string& source, const std::string& destination) {
  if (source.empty() || destination.empty()) return false;
  // The base path is joined directly to the suffix: "dir/proj" gives "dir/projts.mdb".
  const std::filesystem::path from = LocalPath(source + "ts.mdb");
  const std::filesystem::path to = LocalPath(destination + "ts.mdb");
  std::error_code error;
  // The user is asked only when the destination exists. An error from `exists` counts as absent,
  // so no question is asked.
  if (std::filesystem::exists(to, error) &&
      host::KXMessageBox(kOverwriteQuestion, host::MB_OKCANCEL | host::MB_ICONQUESTION) != host::IDOK) {
    return false;
  }
  return ReplaceFile(from, to);
}

TaskCopyResult TaskCopy::Copy(CODE4* context, const std::string& source, const std::string& destination,
                              const std::string& userRecordNumber, char userRecordType,
                              const TaskCopyOptions& options) {
  TaskCopyResult result;
  // Past this point `ok` stays true whatever the copy writes or skips.
  if (source.empty() || destination.empty()) return result;
  result.ok = true;

  // The destination's tables that this copy reads and writes are held
  // against other users' changes until the copy is done.
  const task_sync::ClientTables to = task_sync::ClientTablesAt(destination);
  const bool copySettings = options.copyTypes || options.copyViews;
  std::vector<std::string> held;
  // The issues table is held when types are replaced as well, because a type still used by
  // destination issues is kept or asked about.
  if (options.copyIssues || (options.copyTypes && options.replaceTypes)) held.push_back(to.issues);
  if (options.copyIssues) held.push_back(to.annotations);
  if (options.copyTypes && options.replaceTypes) held.push_back(to.documents);
  if (copySettings) held.push_back(to.settings);
  // Sixty seconds and no callback, from TableWait's defaults.
  const task_sync::TableWait defaultWait;
  // The hold is taken before any read; TablesBusy thrown here leaves everything unchanged. The
  // destructor lets go at return.
  task_sync::TableHold hold(context, held, options.wait != nullptr ? *options.wait : defaultWait);
  task_sync::RemoveLeftStaging(to.issues);

  if (options.copyIssues) {
    // The recorder watches the destination's issues, and Finish names the source's issues table.
    history::TableRecorder history(context, to.issues, history::TableRecorder::NamedRecords{});
    // The set of issues actually copied is passed on to the annotation copy.
    const task_sync::GuidSet copied = task_sync::CopyIssues(context, source, to, options, history, result);
    task_sync::CopyAnnotations(context, source, to, copied, options, result);
    history.Finish("copy", {}, task_sync::ClientTablesAt(source).issues);
  }
  if (copySettings) {
    result.viewsChanged =
        task_sync::CopyTypesAndViews(context, source, to, userRecordNumber, userRecordType, options, result);
  }
  // Only held tables are flushed. The first failure is recorded, and later ones leave it as it is.
  for (const std::string& table : held) {  // on the disk whatever the setting
    if (!xbase::SyncTableFiles(table) && result.syncFailure.empty()) {
      result.syncFailure = "cannot put " + table + " on the disk";
    }
  }
  // The host is notified only after the tables are on the disk.
  if (result.viewsChanged) NotifyHost(context, kViewsChangedNotification, 0);
  return result;
}

std::vector<std::string> DescribeSyncResult(const TaskSyncResult& r) {
  // A refusal alone replaces every count.
  if (!r.refusal.empty()) return {r.refusal};
  std::vector<std::string> lines = {
      "issues changed in the master: " + std::to_string(r.changedInMaster),
      "issues changed in the copy: " + std::to_string(r.changedInCopy),
      "issues added to the master: " + std::to_string(r.added),
      "issues deleted from the master: " + std::to_string(r.deleted),
      "conflicts (changed on both sides): " + std::to_string(r.conflicts),
  };
  // The line appears only for a positive count.
  if (r.withoutIdentifier > 0) {
    lines.push_back("issues without an identifier, left alone: " + std::to_string(r.withoutIdentifier));
  }
  return lines;
}

const char* CopySkipKindName(CopySkip::Kind kind) {
  switch (kind) {
    case CopySkip::Kind::Issue:
      return "issue";
    case CopySkip::Kind::Annotation:
      return "annotation";
    case CopySkip::Kind::Type:
      return "type";
    case CopySkip::Kind::View:
      return "view";
  }
  // Reached only for a value outside the enum's four kinds.
  return "item";
}

std::vector<std::string> DescribeCopyResult(const TaskCopyResult& r) {
  // Example: count(3, "added") gives "3 added".
  auto count = [](int n, const char* what) { return std::to_string(n) + " " + what; };
  std::vector<std::string> lines = {
      "issues: " + count(r.issuesAdded, "added") + ", " + count(r.issuesOverwritten, "overwritten") + ", " +
          count(r.issuesExisting, "already there") + ", " + count(r.issuesNotNewer, "not newer") + ", " +
          count(r.issuesFiltered, "left out (completed or cleared)"),
      "issues without their number: " + std::to_string(r.issuesNumberCleared) +
          ", without their document: " + std::to_string(r.issuesDocumentCleared),
      "annotations: " + count(r.annotationsAdded, "added") + ", " + count(r.annotationsOverwritten, "overwritten"),
      "types: " + count(r.typesAdded, "added") + ", " + count(r.typesOverwritten, "overwritten") + ", " +
          count(r.typesRemoved, "removed"),
      "views: " + count(r.viewsAdded, "added") + ", " + count(r.viewsOverwritten, "overwritten") + ", " +
          count(r.viewsRemoved, "removed") + ", " + count(r.viewsExisting, "already there"),
  };
  for (const CopySkip& skip : r.skipped) {
    std::string line = std::string("skipped ") + CopySkipKindName(skip.kind);
    // An empty id is left out: "skipped type: <reason>".
    if (!skip.id.empty()) line += " " + skip.id;
    lines.push_back(line + ": " + skip.reason);
  }
  return lines;
}

#pragma once
// Copying issues, issue types, views and annotations from one client file
// into another, and merging a checked-out copy's issues back into its master.
//
// A client file is named by its base path (folder, separator, file name
// without extension); its tables are the base path followed by "ts.dbf"
// (issues), "sh.dbf" (documents), "an.dbf" (annotations), "ac.dbf" (settings
// records) and "ts.mdb" (the older single-file issue store).
//
// Everything here works table to table through rowsets, outside any window.
// Database errors raise CDBException (store/db_exception.h) and end the
// operation. Copy and Sync change the destination's tables in place, in write
// batches, while they hold those tables against other users' changes from
// the first read to the last write (sync/table_hold.h): a change someone
// else made before is kept, one made meanwhile waits until they are done,
// and two operations on one table follow each other. An operation cut short
// (an error, a killed process) keeps what its finished batches wrote; the
// engine's recovery makes each table consistent again at its next use. A
// path to a missing table gives a rowset without a table, which counts as
// empty. A record deleted but not yet packed away counts as gone.

#include <map>
#include <string>
#include <vector>

struct CODE4;
namespace custom { class TypeReferenceQuestion; }
namespace task_sync { struct TableWait; }

// A map from an identifier in the source file to one in the destination
// (document ids, object ids).
using IdMap = std::map<std::string, std::string>;

// The choices of the full copy, in the order the host passes them.
struct TaskCopyOptions {
  bool copyIssues = false;         // copy issue records (and then annotations)
  bool overwriteExisting = false;  // overwrite an issue the destination already has (same kxguid)
  bool onlyIfNewer = false;        // with overwriteExisting: only when the source's modifiedon is not earlier
  bool includeCompleted = false;   // without it, issues with status "C" (any case) are skipped
  bool includeCleared = false;     // without it, cleared issues are skipped
  bool copyTypes = false;          // add the source's issue types the destination lacks
  bool overwriteTypes = false;     // also overwrite existing types and copy "tasks/typenone"
  bool copyViews = false;          // add the source's views the destination lacks
  bool overwriteViews = false;     // also replace the views the destination has
  bool setRollForward = false;     // write rollForwardValue into `roll` instead of copying it
  std::string rollForwardValue = "F";  // "T" or "F"
  const IdMap* documentMap = nullptr;     // source docid -> destination docid; optional
  const std::string* annotationFilter = nullptr;  // when given, annotations are copied under it
  bool replaceViews = false;       // with copyViews: first remove destination views the source lacks
  bool replaceTypes = false;       // with copyTypes: remove destination types the source lacks, where allowed
  const IdMap* objectMap = nullptr;  // source objectid -> destination objectid, for object type "MP"

  // Asked before a type that is still used by the destination's issues or
  // documents is removed under replaceTypes. Null: nobody can be asked and
  // every type still in use is kept. Not owned.
  custom::TypeReferenceQuestion* typeQuestion = nullptr;

  // How long to wait for destination tables that other users hold, and whom
  // to tell. Null: up to a minute, telling nobody. Not owned.
  const task_sync::TableWait* wait = nullptr;
};

// One thing the copy left out on purpose, with the reason.
struct CopySkip {
  enum class Kind { Issue, Annotation, Type, View };
  Kind kind = Kind::Issue;
  std::string id;      // kxguid of the issue or annotation, id of the type or view
  std::string reason;  // one line, for the user
};

// Why an issue without an identifier is not copied.
inline constexpr const char* kNoIdentifierReason =
    "not copied: it has no identifier (kxguid), so it could not be found again in the destination";

// What a full copy did. Counts cover records and elements actually written.
struct TaskCopyResult {
  bool ok = false;  // false when either path was empty; true otherwise

  int issuesAdded = 0;
  int issuesOverwritten = 0;
  int issuesFiltered = 0;      // left out by include completed / include cleared
  int issuesExisting = 0;      // already in the destination and not overwritten
  int issuesNotNewer = 0;      // not overwritten because the destination's copy is newer
  int issuesNumberCleared = 0; // arrived without their reference number (taken in the destination)
  int issuesDocumentCleared = 0;  // arrived without their document (not in the destination)

  int annotationsAdded = 0;
  int annotationsOverwritten = 0;

  int typesAdded = 0;
  int typesOverwritten = 0;
  int typesRemoved = 0;
  int viewsAdded = 0;
  int viewsOverwritten = 0;
  int viewsRemoved = 0;
  int viewsExisting = 0;       // already in the destination and not overwritten
  bool viewsChanged = false;  // the host was notified (code 65)
  // A table whose writes could not be put on the disk at the end (the copy
  // is made, but a power cut could undo it); empty when all were.
  std::string syncFailure;

  // Items left out that the user should hear about: annotations whose
  // values exceed the destination's field widths, types kept because they
  // are still in use.
  std::vector<CopySkip> skipped;
};

// What a synchronisation did, or why it did nothing.
struct TaskSyncResult {
  bool ok = false;        // false: nothing was changed (see refusal, or a path empty or a table not opened)
  std::string refusal;    // why the copy was not merged, one line for the user; empty otherwise
  int changedInMaster = 0;  // issues of the master that took values from the copy
  int changedInCopy = 0;    // issues of the copy that took values from the master
  int added = 0;            // new issues of the copy added to the master
  int deleted = 0;          // issues deleted from the master because the copy deleted them
  int conflicts = 0;        // issues that took values in both directions (changed on both sides)
  int withoutIdentifier = 0;  // issues of either side without a kxguid, left alone
  // A table whose writes could not be put on the disk at the end (the sync
  // is made, but a power cut could undo it), or a history whose entries
  // could not be written (the sync is made without them); empty when all were.
  std::string syncFailure;
};

// The result as lines for a person to read.
std::vector<std::string> DescribeSyncResult(const TaskSyncResult& result);

// "issue", "annotation", "type" or "view".
const char* CopySkipKindName(CopySkip::Kind kind);

// The result as lines for a person to read: what was copied, then one line
// per skipped item ("<kind> <id>: <reason>").
std::vector<std::string> DescribeCopyResult(const TaskCopyResult& result);

// The two callbacks through which the host hears that views were changed by
// a copy are registered per database environment: see sync/copy_notifications.h.

class TaskCopy {
 public:
  TaskCopy() = delete;

  // Simple copy: replaces the destination's "ts.mdb" with the source's.
  // Returns false when either base path is empty. When the destination's
  // "ts.mdb" exists, asks "Are you sure you want to overwite the issues."
  // (OK/Cancel) through the host's message box; Cancel returns false.
  // Returns false as well when the file cannot be copied (missing source,
  // unwritable destination); the destination is then left as it was.
  static bool Copy(const std::string& source, const std::string& destination);

  // Full copy from the client file `source` into `destination` (base paths)
  // in the environment `context`. The per-user settings record is the one
  // of type `userRecordType` and number `userRecordNumber` in "ac.dbf".
  // Nothing happens unless copyIssues, copyViews or copyTypes is set.
  // Returns the result; result.ok is false only when either path is empty.
  static TaskCopyResult Copy(CODE4* context, const std::string& source, const std::string& destination,
                             const std::string& userRecordNumber, char userRecordType,
                             const TaskCopyOptions& options);

  // Report of the issues changed on either side since `lastSync` (a GMT
  // day count) between a checked-out copy's issue table and its master's
  // (full paths ending in "ts.dbf"). `report` is cleared and refilled with
  // lines; `headline` receives a one-line summary when only one side has
  // changes, else is left as it was. Returns false when either path is
  // empty or both tables are empty, true when the report was built (it may
  // still be empty). After the changes, the report lists the issues Sync
  // will add to the master and delete from it, and the issues without an
  // identifier that it leaves alone; when Sync would refuse the copy, the
  // report is that one line, and so is the headline.
  static bool PreCheck(CODE4* context, const std::string& copyTable, const std::string& masterTable,
                       std::vector<std::string>& report, double lastSync, std::string& headline);

  // Merges the copy's issues into the master: per issue (matched by
  // kxguid) and per field group, the side with the later stamp wins; new
  // issues of the copy are added to the master; issues the copy no longer
  // has but that existed at `lastSync` are deleted from the master. Both
  // tables are written. Issues without a kxguid are left alone on both
  // sides. A copy that holds none of the master's issues from before
  // `lastSync` is refused (see sync/sync_plan.h), and so is a copy that is
  // the master itself. Returns false, changing nothing, when either path is
  // empty, either table cannot be opened, or the copy is refused; else true.
  static bool Sync(CODE4* context, const std::string& copyTable, const std::string& masterTable,
                   double lastSync);
  // The same, with counts and the reason of a refusal. Both tables are held
  // against other users' changes for the whole merge, waiting as `wait`
  // says (null: up to a minute, telling nobody); throws task_sync::TablesBusy
  // when one stays held by another user for longer.
  static TaskSyncResult SyncIssues(CODE4* context, const std::string& copyTable, const std::string& masterTable,
                                   double lastSync, const task_sync::TableWait* wait = nullptr);
};

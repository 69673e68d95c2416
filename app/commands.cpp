/*
 * Implements the command-line commands over client files. Each returns 0 on success, 1 through
 * Fail for a failure while working, and 2 through Usage for bad arguments, writing messages to
 * `err` and results to `out`. Most commands open a ClientSession and read through it. init creates
 * the tables, the history, the settings file and the views blocks, and removes every file it may
 * have made if a later step fails. copy and sync work in their own CODE4, wait a limited time for
 * tables other users hold, and report a TablesBusy timeout as a failure that changed nothing.
 */
#include "app/commands.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "app/client_session.h"
#include "app/client_views.h"
#include "app/host_settings.h"
#include "app/issue_list.h"
#include "app/list_format.h"
#include "app/sample_data.h"
#include "app/settings_records.h"
#include "custom/client_defaults.h"
#include "custom/filter_functions.h"
#include "custom/issue_types.h"
#include "history/history_table.h"
#include "platform/date_time.h"
#include "platform/ini_file.h"
#include "store/client_file_schema.h"
#include "sync/copy_notifications.h"
#include "sync/table_hold.h"
#include "sync/task_copy.h"
#include "users/user_text.h"
#include "xbase/base/file_io.h"
#include "xbase/table/durability.h"

namespace app {
namespace {

// Line breaks are flattened so every failure is a single line after the program name; Usage prints
// its message unchanged.
int Fail(std::ostream& err, const std::string& message) {
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  err << kProgramName << ": " << line << '\n';
  return 1;
}

int Usage(std::ostream& err, const std::string& message) {
  err << kProgramName << ": " << message << '\n';
  return 2;
}

// Copy and sync wait for tables other users hold, and say so.
task_sync::TableWait WaitSaying(int seconds, std::ostream& err) {
  task_sync::TableWait wait;
  wait.limit = std::chrono::seconds(seconds);
  // The callback keeps a reference to `err`, so the stream must outlive every use of the returned
  // wait.
  wait.onWait = [&err](const std::string& table) {
    err << "Waiting for another user of " << table << "..." << std::endl;
  };
  return wait;
}

int Busy(std::ostream& err, const task_sync::TablesBusy& busy) {
  // With a 30-second limit the message reads "for more than 30 s".
  return Fail(err, "another user kept " + busy.Table() + " for more than " + std::to_string(busy.Limit().count()) +
                       " s; nothing was changed (try again later, or wait longer with --wait SECONDS)");
}

bool HasControlCharacters(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// Every file `init` creates for a client file.
std::vector<std::string> ClientFileFiles(const std::string& base) {
  std::vector<std::string> files;
  // Three files for each schema table, the settings file, then the history's .dbf and .fpt. The
  // same list serves to refuse an existing file and to say what undo removes.
  for (const TableSchema& t : ClientFileSchema())
    for (const char* ext : {".dbf", ".fpt", ".cdx"}) files.push_back(base + t.suffix + ext);
  files.push_back(HostSettingsPath(base));
  for (const char* ext : {".dbf", ".fpt"}) files.push_back(base + "hi" + ext);  // the history of its issues
  return files;
}

std::string YesNo(bool value) { return value ? "yes" : "no"; }

// Two-column CSV: source id, destination id. Blank lines are skipped; one
// pair of double quotes around a cell is removed.
bool ReadIdMap(const std::string& path, IdMap& map, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the map file " + path;
    return false;
  }
  std::string line;
  int number = 0;
  auto cell = [](std::string_view text) {
    std::string t = user_text::Trim(text);
    // Quotes are removed once, after trimming, so ` "A1" ` gives A1 and inner quotes stay.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return t;
  };
  while (std::getline(in, line)) {
    ++number;
    if (user_text::Trim(line).empty()) continue;
    const std::size_t comma = line.find(',');
    // Exactly one comma is allowed, so a quoted cell containing a comma is refused rather than
    // parsed.
    if (comma == std::string::npos || line.find(',', comma + 1) != std::string::npos) {
      error = path + " line " + std::to_string(number) + ": expected two columns (source id, destination id)";
      return false;
    }
    // When a source id appears twice, the later line wins.
    map[cell(std::string_view(line).substr(0, comma))] = cell(std::string_view(line).substr(comma + 1));
  }
  return true;
}

bool CheckClientFile(const std::string& base, std::string& error) {
  const std::string path = TablePath(base, "ts");
  if (xbase::FileExists(path)) return true;
  error = "no client file at " + base + " (" + path + " does not exist)";
  return false;
}

// Whether two base paths name the same client file (its issue table is one file).
bool SameClientFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // If either table cannot be checked, `ec` is set and the files are treated as different.
  return std::filesystem::equivalent(TablePath(a, "ts"), TablePath(b, "ts"), ec) && !ec;
}

// A report entry as a plain line: the line breaks it starts with are the
// report's own spacing.
std::string PlainLine(std::string_view entry) {
  while (!entry.empty() && (entry.front() == '\r' || entry.front() == '\n')) entry.remove_prefix(1);
  return std::string(entry);
}

}  // namespace

int InitCommand(const InitOptions& options, std::ostream& out, std::ostream& err) {
  const std::string& base = options.base;
  if (base.empty()) return Usage(err, "init needs the client file's base path");
  if (HasControlCharacters(options.country)) return Fail(err, "the country must be one line of text");
  // A bare name has an empty parent, so it is checked in the current directory without the folder
  // test.
  const std::filesystem::path folder = std::filesystem::path(base).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
    return Fail(err, "the folder " + folder.string() + " does not exist");
  // Any single existing file refuses init before anything is written.
  for (const std::string& file : ClientFileFiles(base))
    if (xbase::FileExists(file)) return Fail(err, "a client file already exists at " + base + " (" + file + ")");

  // From here on, whatever goes wrong removes what this command created.
  const std::vector<std::string> created = ClientFileFiles(base);
  auto undo = [&](const std::string& message) {
    // Removal errors are ignored, and files that were never made are simply not found.
    for (const std::string& file : created) std::filesystem::remove(file, ec);
    return Fail(err, message);
  };
  {
    // This environment is destroyed at the end of the block, closing the new tables before the
    // session opens them again.
    CODE4 c4;
    c4.errOff = 1;
    std::string why = CreateClientFileTables(c4, base);
    // The history is created only when the tables were.
    if (why.empty()) why = history::CreateHistory(&c4, TablePath(base, "ts"));
    if (!why.empty()) return undo(why);
  }
  std::string error;
  auto session = ClientSession::Open(base, options.user, error);
  if (!session) return undo(error);
  // The user who makes the file holds its rights; the id is written into
  // the rights list, where a comma would name a second user and "*" everyone.
  const std::string& owner = session->CurrentUser();
  if (owner.find(',') != std::string::npos || owner == "*" || HasControlCharacters(owner))
    return undo("the user id '" + owner + "' cannot hold rights (one line, no commas, not \"*\")");
  // The owner is written into the new settings as the user holding rights.
  if (!platform::ini::WriteFileAtomically(HostSettingsPath(base), NewHostSettingsText(options.country, owner)))
    return undo("cannot write " + HostSettingsPath(base));
  platform::XmlDocument shared = platform::XmlDocument::New();
  platform::XmlDocument personal = platform::XmlDocument::New();
  custom::WriteDefaults(shared, personal, options.country);
  // Both writes go through SetBlock; its check for a damaged stored block finds nothing, since the
  // file is new.
  if (!session->Frame().SetSharedViewsBlock(shared, 0) || !session->Frame().SetPersonalViewsBlock(personal, 0))
    return undo("cannot store the views blocks in " + TablePath(base, "ac"));
  host::CXMLValueCollection types;
  types.SetDocument(shared);
  // The count is that of the issue types array in the defaults just written.
  out << "Created client file " << base << " (country \"" << options.country << "\") with "
      << types.GetArrayCount(custom::kTypesArray) << " issue types and the default views of "
      << session->CurrentUser() << ".\n";
  return 0;
}

int SampleCommand(const SampleCommandOptions& options, std::ostream& out, std::ostream& err) {
  if (options.issues < 0) return Usage(err, "--issues must not be negative");
  std::string error;
  auto session = ClientSession::Open(options.base, options.user, error);
  if (!session) return Fail(err, error);
  SampleResult result;
  // Bulk work: the commits are left to the system, and the tables put on the
  // disk once at the end (docs/xbase.md, "Durable commits").
  session->CodeBase().durability = xbase::Durability::Off;
  // The first new record number is taken before writing, so the history records only the added
  // issues; with 40 issues already there it is 41.
  const long firstNew = d4reccount(session->Issues()) + 1;
  if (!WriteSample(*session, {options.issues, options.seed}, result, error)) return Fail(err, error);
  // The new issues' entries, in one bulk append: the history then holds
  // every issue, and the next change writes its own entry alone.
  const std::string unrecorded = history::RecordNewIssues(session->Issues(), firstNew, session->CurrentUser(), "sample");
  // Every table is synced even when the history failed, and before that failure is reported.
  for (const char* table : {"ts", "sh", "an", "ac", "hi"}) xbase::SyncTableFiles(TablePath(options.base, table));
  if (!unrecorded.empty()) return Fail(err, "the sample issues were added, but not to the history: " + unrecorded);
  out << "Added " << result.documents << " documents, " << result.users << " users and " << result.issues
      << " issues to " << options.base << ".";
  // Counts of zero mean the sample documents and users were already present.
  if (result.documents == 0 && result.users == 0) out << " The sample documents and users were already there.";
  if (result.securedStore) out << " Users now come from " << session->Frame().UsersFilePath() << " and "
                               << session->Frame().GroupsFilePath() << " (group \"" << kSampleGroupName << "\").";
  out << '\n';
  return 0;
}

int ListCommand(const ListOptions& options, std::ostream& out, std::ostream& err) {
  const auto format = ParseListFormat(options.format);
  // The format is checked before the file is opened, so a bad value never touches the tables.
  if (!format) return Usage(err, "--format must be table, csv or json, not '" + options.format + "'");
  if (options.filter && !options.view.empty()) return Usage(err, "give --view or --filter, not both");
  std::string error;
  auto session = ClientSession::Open(options.base, options.user, error);
  if (!session) return Fail(err, error);
  ListRequest request;
  // Without --view the request keeps its own default view id.
  if (!options.view.empty()) request.viewId = options.view;
  request.filter = options.filter;
  request.document = options.document;
  const auto listing = ListIssues(*session, request, error);
  if (!listing) return Fail(err, error);
  WriteListing(*listing, *format, out);
  return 0;
}

int ViewsCommand(const ShowOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  auto session = ClientSession::Open(options.base, options.user, error);
  if (!session) return Fail(err, error);
  const auto views = LoadClientViews(*session, error);
  if (!views) return Fail(err, error);
  auto orNone = [](const std::string& text) { return text.empty() ? std::string("(none)") : text; };
  for (const custom::ViewInfo& v : views->views) {
    out << v.text.id << ": " << v.text.name << " (" << (v.shared ? "shared" : "personal") << ", "
        << (v.active ? "active" : "hidden") << ")\n"
        << "  filter:   " << orNone(v.text.filter) << '\n'
        << "  sort:     " << orNone(v.text.sort) << '\n'
        << "  grouping: " << orNone(v.text.grouping) << '\n'
        << "  columns:  " << orNone(v.text.columns) << '\n';
  }
  if (views->views.empty()) out << "(no views)\n";
  return 0;
}

int TypesCommand(const ShowOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  auto session = ClientSession::Open(options.base, options.user, error);
  if (!session) return Fail(err, error);
  const auto views = LoadClientViews(*session, error);
  if (!views) return Fail(err, error);
  std::vector<std::vector<std::string>> rows;
  // The cells follow the header order passed to WriteTextTable.
  auto row = [&](const custom::TypeSettings& s) {
    rows.push_back({s.id, s.name, YesNo(s.rollForward), YesNo(s.archive), YesNo(s.allowChangeRollForward),
                    YesNo(s.allowChangeCleanup), YesNo(s.reviewNote)});
  };
  for (const custom::TypeListItem& t : custom::ListIssueTypes(views->shared)) {
    custom::TypeSettings s = custom::ReadTypeSettings(views->shared, t.id);
    // The id and name from the type list replace those read from the settings.
    s.id = t.id;  // as stored
    s.name = t.name;
    row(s);
  }
  // A last row is added for an empty type id, with whatever ReadTypeSettings returns for it.
  row(custom::ReadTypeSettings(views->shared, ""));
  WriteTextTable({"Id", "Name", "Roll Forward", "Retain on Cleanup", "Allow Roll Forward Change",
                  "Allow Cleanup Change", "Used as Review Note"},
                 rows, out);
  return 0;
}

int CopyCommand(const CopyOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.issues && !options.types && !options.views)
    return Usage(err, "copy needs --issues, --types or --views");
  if (options.onlyNewer && !options.overwrite) return Usage(err, "--only-newer needs --overwrite");
  if (!options.rollForward.empty() && options.rollForward != "T" && options.rollForward != "F")
    return Usage(err, "--roll-forward must be T or F");
  char recordType = kPersonalRecordType;
  // By default the copy uses the personal record of --user, or of the login name when none is
  // given.
  std::string recordNumber = PersonalRecordNumber(options.user.empty() ? LoginName() : options.user);
  if (!options.userRecord.empty()) {
    const std::size_t colon = options.userRecord.find(':');
    // The colon must be at index 1 with something after it: "U:MVRIES" gives type 'U' and number
    // "MVRIES", while "UX:1" and "U:" are refused.
    if (colon != 1 || options.userRecord.size() < 3)
      return Usage(err, "--user-record must be TYPE:NUMBER, a one-character type (U:MVRIES)");
    recordType = options.userRecord[0];
    recordNumber = options.userRecord.substr(2);
  }
  std::string error;
  if (!CheckClientFile(options.source, error) || !CheckClientFile(options.destination, error))
    return Fail(err, error);
  // Two paths reaching the same issue table, for example through a link, are refused.
  if (SameClientFile(options.source, options.destination))
    return Fail(err, "SRC and DST are the same client file; nothing to copy");
  IdMap documentMap, objectMap;
  if (!options.documentMap.empty() && !ReadIdMap(options.documentMap, documentMap, error)) return Fail(err, error);
  if (!options.objectMap.empty() && !ReadIdMap(options.objectMap, objectMap, error)) return Fail(err, error);

  CODE4 c4;
  c4.errOff = 1;
  // The filter functions are registered before parsing, so an annotation filter that uses them
  // parses.
  custom::EnsureIssueFilterFunctions(c4.functions);
  // A blank filter skips the check.
  if (options.annotations && !user_text::Trim(*options.annotations).empty()) {
    // The filter is checked against the source's annotations before anything is written.
    const std::string annotations = TablePath(options.source, "an");
    // If the source annotations table does not open, the check is skipped and the copy goes ahead.
    if (DATA4* an = d4open(&c4, annotations.c_str()); an != nullptr) {
      EXPR4* parsed = expr4parse(an, options.annotations->c_str());
      // The error text is copied before error4set resets the environment's error state.
      const std::string why = c4.errorText.empty() ? "Undefined error" : c4.errorText;
      if (parsed != nullptr) expr4free(parsed);
      d4close(an);
      error4set(&c4, 0);
      if (parsed == nullptr) return Fail(err, "Invalid Filter: " + why);
    }
  }

  TaskCopyOptions copy;
  copy.copyIssues = options.issues;
  copy.overwriteExisting = options.overwrite;
  copy.onlyIfNewer = options.onlyNewer;
  copy.includeCompleted = options.completed;
  copy.includeCleared = options.cleared;
  copy.copyTypes = options.types;
  copy.overwriteTypes = options.overwriteTypes;
  copy.replaceTypes = options.replaceTypes;
  copy.copyViews = options.views;
  copy.overwriteViews = options.overwriteViews;
  copy.replaceViews = options.replaceViews;
  copy.setRollForward = !options.rollForward.empty();
  if (copy.setRollForward) copy.rollForwardValue = options.rollForward;
  if (!options.documentMap.empty()) copy.documentMap = &documentMap;
  if (!options.objectMap.empty()) copy.objectMap = &objectMap;
  // The pointer refers into `options`, which outlives the copy.
  if (options.annotations) copy.annotationFilter = &*options.annotations;
  const task_sync::TableWait wait = WaitSaying(options.waitSeconds, err);
  // `wait` is a local of this function and lives through the Copy call that uses its address.
  copy.wait = &wait;

  bool viewsNotified = false;
  // Any views notification raised during the copy only sets a flag, which is reported after the
  // result.
  ScopedHostNotifications notices(&c4, [&](int, long) { viewsNotified = true; }, {});
  try {
    const TaskCopyResult result =
        TaskCopy::Copy(&c4, options.source, options.destination, recordNumber, recordType, copy);
    if (!result.ok) return Fail(err, "cannot copy from " + options.source + " to " + options.destination);
    for (const std::string& line : DescribeCopyResult(result)) out << line << '\n';
    if (viewsNotified) out << "Views changed: open Issues windows of " << options.destination << " reload their tabs.\n";
    // The result is printed first, then a sync failure still makes the command fail.
    if (!result.syncFailure.empty()) return Fail(err, "copy made, but " + result.syncFailure);
  } catch (const task_sync::TablesBusy& busy) {
    return Busy(err, busy);
  } catch (const std::exception& e) {
    return Fail(err, std::string("copy stopped: ") + e.what());
  }
  return 0;
}

namespace {

bool PrepareSync(const SyncOptions& options, double& lastSync, std::ostream& err, int& status) {
  // The time is parsed into an OLE date value; anything that is not ISO 8601 UTC is a usage error.
  const auto when = platform::OleFromIso8601Utc(options.lastSync);
  if (!when) {
    status = Usage(err, "--last-sync must be ISO 8601 UTC, like 2026-12-01T09:30:00Z (not '" + options.lastSync + "')");
    return false;
  }
  lastSync = *when;
  std::string error;
  if (!CheckClientFile(options.copy, error) || !CheckClientFile(options.master, error)) {
    status = Fail(err, error);
    return false;
  }
  if (SameClientFile(options.copy, options.master)) {
    status = Fail(err, "COPY and MASTER are the same client file");
    return false;
  }
  return true;
}

}  // namespace

int PrecheckCommand(const SyncOptions& options, std::ostream& out, std::ostream& err) {
  double lastSync = 0;
  int status = 0;
  if (!PrepareSync(options, lastSync, err, status)) return status;
  // The master's host frame names users and types and shows dates in local
  // time, as the report is read in the master's client file.
  std::string error;
  // Only the master is opened as a session; the copy is read through its issue table path.
  auto session = ClientSession::Open(options.master, options.user, error);
  if (!session) return Fail(err, error);
  std::vector<std::string> report;
  std::string headline;
  try {
    // False means neither file has any issues.
    if (!TaskCopy::PreCheck(&session->CodeBase(), TablePath(options.copy, "ts"), TablePath(options.master, "ts"),
                            report, lastSync, headline)) {
      out << "No issues in either file.\n";
      return 0;
    }
  } catch (const std::exception& e) {
    return Fail(err, std::string("precheck stopped: ") + e.what());
  }
  // A refusal is both the headline and the whole report: said once.
  if (!headline.empty() && !(report.size() == 1 && report.front() == headline)) out << headline << '\n';
  for (const std::string& entry : report) out << PlainLine(entry) << '\n';
  // Nothing is printed from the report when both the headline and the report are empty, so this
  // line stands in for it.
  if (headline.empty() && report.empty()) out << "No changes since the last synchronisation.\n";
  return 0;
}

int SyncCommand(const SyncOptions& options, std::ostream& out, std::ostream& err) {
  double lastSync = 0;
  int status = 0;
  if (!PrepareSync(options, lastSync, err, status)) return status;
  // Sync needs no session: it works on the two issue tables in a fresh environment.
  CODE4 c4;
  c4.errOff = 1;
  TaskSyncResult result;
  try {
    const task_sync::TableWait wait = WaitSaying(options.waitSeconds, err);
    result =
        TaskCopy::SyncIssues(&c4, TablePath(options.copy, "ts"), TablePath(options.master, "ts"), lastSync, &wait);
  } catch (const task_sync::TablesBusy& busy) {
    return Busy(err, busy);
  } catch (const std::exception& e) {
    return Fail(err, std::string("sync stopped: ") + e.what());
  }
  // A refusal is checked before `ok`, so its own message is reported instead of the generic one.
  if (!result.refusal.empty()) return Fail(err, result.refusal);
  if (!result.ok) return Fail(err, "cannot open the issue tables of " + options.copy + " and " + options.master);
  out << "Synchronised " << options.copy << " with " << options.master << ".\n";
  for (const std::string& line : DescribeSyncResult(result)) out << line << '\n';
  // The summary has already been printed when a sync failure makes the command fail.
  if (!result.syncFailure.empty()) return Fail(err, "synchronised, but " + result.syncFailure);
  return 0;
}

}  // namespace app

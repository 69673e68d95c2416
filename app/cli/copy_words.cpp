// copy, precheck and sync: issues moving between client files.

#include "app/cli/word_registry.h"
#include "app/commands.h"
#include "platform/date_time.h"

namespace app {

void AddCopyWords(WordRegistry& words) {
  auto& copy = words.Keep<CopyOptions>();
  auto& annotations = words.Keep<std::string>();
  auto& annotationsOpt = words.Keep<CLI::Option*>();  // set below, read once parsed
  auto* copyCmd = words.Add("copy", "copy issues, types and views from SRC into DST",
                            [&copy, &annotations, &annotationsOpt](std::ostream& out, std::ostream& err) {
                              if (*annotationsOpt) copy.annotations = annotations;
                              return CopyCommand(copy, out, err);
                            }, [&copy] { return copy.destination; });
  copyCmd->add_option("SRC", copy.source)->required();
  copyCmd->add_option("DST", copy.destination)->required();
  copyCmd->add_flag("--issues", copy.issues);
  copyCmd->add_flag("--overwrite", copy.overwrite);
  copyCmd->add_flag("--only-newer", copy.onlyNewer);
  copyCmd->add_flag("--completed", copy.completed);
  copyCmd->add_flag("--cleared", copy.cleared);
  copyCmd->add_flag("--types", copy.types);
  copyCmd->add_flag("--overwrite-types", copy.overwriteTypes);
  copyCmd->add_flag("--replace-types", copy.replaceTypes);
  copyCmd->add_flag("--views", copy.views);
  copyCmd->add_flag("--overwrite-views", copy.overwriteViews);
  copyCmd->add_flag("--replace-views", copy.replaceViews);
  copyCmd->add_option("--roll-forward", copy.rollForward, "T or F")->check(CLI::IsMember({"T", "F"}));
  annotationsOpt = copyCmd->add_option("--annotations", annotations, "copy annotations under this filter");
  copyCmd->add_option("--document-map", copy.documentMap, "two-column CSV: source document id, destination id")
      ->check(CLI::ExistingFile);
  copyCmd->add_option("--object-map", copy.objectMap, "two-column CSV: source object id, destination id")
      ->check(CLI::ExistingFile);
  copyCmd->add_option("--user-record", copy.userRecord, "the per-user settings record, TYPE:NUMBER");
  copyCmd->add_option("--user", copy.user, "user whose record U:<USER> is used without --user-record");
  copyCmd->add_option("--wait", copy.waitSeconds, "seconds to wait for tables other users hold (default 60)")
      ->check(CLI::Range(0, 86400));

  auto isoCheck = CLI::Validator(
      [](std::string& text) {
        return platform::OleFromIso8601Utc(text) ? std::string()
                                                 : std::string("must be ISO 8601 UTC, like 2026-12-01T09:30:00Z");
      },
      "WHEN");
  auto& precheck = words.Keep<SyncOptions>();
  auto* precheckCmd = words.Add("precheck", "what changed on either side since the last sync",
                                [&precheck](std::ostream& out, std::ostream& err) {
                                  return PrecheckCommand(precheck, out, err);
                                });
  precheckCmd->add_option("COPY", precheck.copy)->required();
  precheckCmd->add_option("MASTER", precheck.master)->required();
  precheckCmd->add_option("--last-sync", precheck.lastSync)->required()->check(isoCheck);
  precheckCmd->add_option("--user", precheck.user, "who reads the report (default: login name)");

  auto& sync = words.Keep<SyncOptions>();
  auto* syncCmd = words.Add("sync", "merge a checked-out copy into its master",
                            [&sync](std::ostream& out, std::ostream& err) { return SyncCommand(sync, out, err); },
                            [&sync] { return sync.master; });
  syncCmd->add_option("COPY", sync.copy)->required();
  syncCmd->add_option("MASTER", sync.master)->required();
  syncCmd->add_option("--last-sync", sync.lastSync)->required()->check(isoCheck);
  syncCmd->add_option("--wait", sync.waitSeconds, "seconds to wait for tables other users hold (default 60)")
      ->check(CLI::Range(0, 86400));
}

}  // namespace app

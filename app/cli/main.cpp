// papyrel-issues: the stand-in host on the command line. This file only
// parses; each word runs a function of app/commands.h.

#include <clocale>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/cli/edit_words.h"
#include "app/cli/grid_words.h"
#include "app/commands.h"
#include "app/commands_mail.h"
#include "app/commands_repair.h"
#include "app/commands_types.h"
#include "app/scripting/scripting_loader.h"
#include "platform/date_time.h"

namespace {

constexpr const char* kUsage =
    "Usage: papyrel-issues init|sample|list|views|types|types-edit|copy|precheck|sync|repair|new|edit|complete|clear|delete|"
    "show|mail BASE ... (--help for details)";

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  CLI::App cli{"Issues of Papyrel client files, from the command line", app::kProgramName};
  cli.require_subcommand(1);

  app::InitOptions init;
  auto* initCmd = cli.add_subcommand("init", "create a client file");
  initCmd->add_option("BASE", init.base, "folder and file name without extension")->required();
  initCmd->add_option("--country", init.country, "the client file's country (SA gets its own issue types)");
  initCmd->add_option("--user", init.user, "whose personal views receive the default views (default: login name)");

  app::SampleCommandOptions sample;
  auto* sampleCmd = cli.add_subcommand("sample", "add generated documents, users and issues");
  sampleCmd->add_option("BASE", sample.base)->required();
  sampleCmd->add_option("--issues", sample.issues, "number of issues")->required()->check(CLI::NonNegativeNumber);
  sampleCmd->add_option("--seed", sample.seed, "the same seed gives the same data (default 1)");
  sampleCmd->add_option("--user", sample.user);

  app::ListOptions list;
  std::string listFilter;
  auto* listCmd = cli.add_subcommand("list", "list the issues of a view");
  listCmd->add_option("BASE", list.base)->required();
  auto* viewOpt = listCmd->add_option("--view", list.view, "view id (default: all)");
  auto* filterOpt = listCmd->add_option("--filter", listFilter, "a filter expression instead of a view");
  viewOpt->excludes(filterOpt);
  listCmd->add_option("--user", list.user, "the current user (default: login name)");
  listCmd->add_option("--document", list.document, "id of the selected document");
  listCmd->add_option("--format", list.format, "table, csv or json")->check(CLI::IsMember({"table", "csv", "json"}));

  app::ShowOptions views, types;
  auto* viewsCmd = cli.add_subcommand("views", "the views of both blocks");
  viewsCmd->add_option("BASE", views.base)->required();
  viewsCmd->add_option("--user", views.user);
  auto* typesCmd = cli.add_subcommand("types", "the issue type catalogue");
  typesCmd->add_option("BASE", types.base)->required();
  typesCmd->add_option("--user", types.user);

  app::TypesEditOptions typesEdit;
  auto* typesEditCmd = cli.add_subcommand("types-edit", "add, change, rename, delete or restore issue types");
  typesEditCmd->add_option("BASE", typesEdit.base)->required();
  typesEditCmd->add_option("--add", typesEdit.add, "a new type with this id");
  typesEditCmd->add_option("--edit", typesEdit.edit, "the type with this id (\"\": the None type)");
  typesEditCmd->add_option("--delete", typesEdit.remove, "the type with this id");
  typesEditCmd->add_flag("--defaults", typesEdit.defaults, "restore the default types");
  typesEditCmd->add_option("--id", typesEdit.newId, "with --edit: the new id (a rename)");
  typesEditCmd->add_option("--name", typesEdit.name);
  typesEditCmd->add_option("--set", typesEdit.flags, "FLAG=yes|no")->allow_extra_args(false);
  typesEditCmd->add_flag("--yes", typesEdit.yes, "answer Yes to the questions");
  typesEditCmd->add_flag("--overwrite", typesEdit.overwrite, "a rename onto an existing type merges into it");
  typesEditCmd->add_option("--user", typesEdit.user);

  app::CopyOptions copy;
  std::string annotations;
  auto* copyCmd = cli.add_subcommand("copy", "copy issues, types and views from SRC into DST");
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
  auto* annotationsOpt = copyCmd->add_option("--annotations", annotations, "copy annotations under this filter");
  copyCmd->add_option("--document-map", copy.documentMap, "two-column CSV: source document id, destination id")
      ->check(CLI::ExistingFile);
  copyCmd->add_option("--object-map", copy.objectMap, "two-column CSV: source object id, destination id")
      ->check(CLI::ExistingFile);
  copyCmd->add_option("--user-record", copy.userRecord, "the per-user settings record, TYPE:NUMBER");
  copyCmd->add_option("--user", copy.user, "user whose record U:<USER> is used without --user-record");

  app::SyncOptions precheck, sync;
  auto isoCheck = CLI::Validator(
      [](std::string& text) {
        return platform::OleFromIso8601Utc(text) ? std::string()
                                                 : std::string("must be ISO 8601 UTC, like 2026-12-01T09:30:00Z");
      },
      "WHEN");
  auto* precheckCmd = cli.add_subcommand("precheck", "what changed on either side since the last sync");
  precheckCmd->add_option("COPY", precheck.copy)->required();
  precheckCmd->add_option("MASTER", precheck.master)->required();
  precheckCmd->add_option("--last-sync", precheck.lastSync)->required()->check(isoCheck);
  precheckCmd->add_option("--user", precheck.user, "who reads the report (default: login name)");
  auto* syncCmd = cli.add_subcommand("sync", "merge a checked-out copy into its master");
  syncCmd->add_option("COPY", sync.copy)->required();
  syncCmd->add_option("MASTER", sync.master)->required();
  syncCmd->add_option("--last-sync", sync.lastSync)->required()->check(isoCheck);

  app::EditWords editWords(cli);
  app::GridWords gridWords(cli);
  app::IssueMailOptions showIssue, mailIssue;
  auto* showCmd = cli.add_subcommand("show", "one issue's text, as its e-mail holds it, and its link");
  auto* mailCmd = cli.add_subcommand("mail", "hand one issue's text to the mail client");
  for (auto [cmd, o] : {std::pair{showCmd, &showIssue}, std::pair{mailCmd, &mailIssue}}) {
    cmd->add_option("BASE", o->base)->required();
    cmd->add_option("NUMBER", o->number, "the issue's reference number")->required();
    cmd->add_option("--user", o->user);
  }
  app::RepairOptions repair;
  auto* repairCmd = cli.add_subcommand("repair", "mend the client file's tables after a crash or damage");
  repairCmd->add_option("BASE", repair.base)->required();

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << app::kProgramName << ": " << e.what() << '\n' << kUsage << '\n';
    return 2;
  }

  // The host loads its scripting library at start, when this build made it.
  std::string scriptingError;
  auto scripting = app::LoadedScripting::Load("", scriptingError);

  if (*filterOpt) list.filter = listFilter;
  if (*annotationsOpt) copy.annotations = annotations;
  std::ostream& out = std::cout;
  std::ostream& err = std::cerr;
  int status = 2;
  if (*initCmd) {
    if (scripting) scripting->SetClientFile(init.base);
    status = app::InitCommand(init, out, err);
  } else if (*sampleCmd) {
    if (scripting) scripting->SetClientFile(sample.base);
    status = app::SampleCommand(sample, out, err);
  } else if (*listCmd) {
    if (scripting) scripting->SetClientFile(list.base);
    status = app::ListCommand(list, out, err);
  } else if (*viewsCmd) {
    status = app::ViewsCommand(views, out, err);
  } else if (*typesCmd) {
    status = app::TypesCommand(types, out, err);
  } else if (*typesEditCmd) {
    status = app::TypesEditCommand(typesEdit, out, err);
  } else if (*copyCmd) {
    if (scripting) scripting->SetClientFile(copy.destination);
    status = app::CopyCommand(copy, out, err);
  } else if (*precheckCmd) {
    status = app::PrecheckCommand(precheck, out, err);
  } else if (editWords.Parsed()) {
    if (scripting) scripting->SetClientFile(editWords.Base());
    status = editWords.Run(out, err);
  } else if (*syncCmd) {
    if (scripting) scripting->SetClientFile(sync.master);
    status = app::SyncCommand(sync, out, err);
  } else if (*showCmd) {
    status = app::ShowIssueCommand(showIssue, out, err);
  } else if (*mailCmd) {
    status = app::MailIssueCommand(mailIssue, out, err);
  } else if (*repairCmd) {
    status = app::RepairCommand(repair, out, err);
  }
  if (gridWords.Chosen())
    status = gridWords.Run([&](const std::string& base) { if (scripting) scripting->SetClientFile(base); });
  if (status == 2) std::cerr << kUsage << '\n';
  return status;
}

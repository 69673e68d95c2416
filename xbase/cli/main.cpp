// papyrel-dbf: looks into and maintains the engine's tables from the command
// line. Errors are one line on standard error with exit status 1; bad usage
// exits with 2.
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <string>

#include "xbase/cli/commands.h"

int main(int argc, char** argv) {
  // A file that may not grow further (a size limit set for the process)
  // fails its write as a full disk does, with a message, instead of ending
  // the process.
  std::signal(SIGXFSZ, SIG_IGN);
  CLI::App app{"Looks into and maintains xBase tables (.dbf with .fpt and .cdx)", "papyrel-dbf"};
  app.require_subcommand(1);
  std::string file, tag, filter, format = "csv", expression;
  long recno = 1;
  int status = 0;

  auto* info = app.add_subcommand("info", "Fields, record count, code page and tags of a table");
  info->add_option("FILE", file, "the table (.dbf)")->required();
  info->callback([&] { status = dbfcli::Info(file, std::cout); });

  auto* dump = app.add_subcommand("dump", "Writes the records as CSV or JSON");
  dump->add_option("FILE", file, "the table (.dbf)")->required();
  dump->add_option("--tag", tag, "walk in the order of this tag");
  dump->add_option("--filter", filter, "only records for which this expression is true");
  dump->add_option("--format", format, "csv or json")->check(CLI::IsMember({"csv", "json"}));
  dump->callback([&] { status = dbfcli::Dump(file, tag, filter, format, std::cout); });

  auto* check = app.add_subcommand("check", "Checks the table, its memo file and every tag");
  check->add_option("FILE", file, "the table (.dbf)")->required();
  check->callback([&] { status = dbfcli::Check(file, std::cout); });

  auto* reindex = app.add_subcommand("reindex", "Rebuilds every tag of the table's index");
  reindex->add_option("FILE", file, "the table (.dbf)")->required();
  reindex->callback([&] { status = dbfcli::Reindex(file, std::cout); });

  auto* pack = app.add_subcommand("pack", "Drops deleted records and rewrites the memo file and index");
  pack->add_option("FILE", file, "the table (.dbf)")->required();
  pack->callback([&] { status = dbfcli::Pack(file, std::cout); });

  auto* repair = app.add_subcommand("repair", "Mends a damaged table, memo file and index, keeping copies");
  repair->add_option("FILE", file, "the table (.dbf)")->required();
  repair->callback([&] { status = dbfcli::Repair(file, std::cout); });

  auto* eval = app.add_subcommand("eval", "Evaluates an expression on one record");
  eval->add_option("FILE", file, "the table (.dbf)")->required();
  eval->add_option("EXPR", expression, "the expression")->required();
  eval->add_option("--recno", recno, "record number (default 1)");
  eval->callback([&] { status = dbfcli::Eval(file, expression, recno, std::cout); });

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }
  return status;
}

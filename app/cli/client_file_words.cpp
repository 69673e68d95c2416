// init, sample, list, views, types and types-edit: making a client file,
// reading it and changing its issue types.

#include "app/cli/word_registry.h"
#include "app/commands.h"
#include "app/commands_types.h"

namespace app {

void AddClientFileWords(WordRegistry& words) {
  auto& init = words.Keep<InitOptions>();
  auto* initCmd = words.Add("init", "create a client file", [&init](std::ostream& out, std::ostream& err) {
    return InitCommand(init, out, err);
  }, [&init] { return init.base; });
  initCmd->add_option("BASE", init.base, "folder and file name without extension")->required();
  initCmd->add_option("--country", init.country, "the client file's country (SA gets its own issue types)");
  initCmd->add_option("--user", init.user, "whose personal views receive the default views (default: login name)");

  auto& sample = words.Keep<SampleCommandOptions>();
  auto* sampleCmd = words.Add("sample", "add generated documents, users and issues",
                              [&sample](std::ostream& out, std::ostream& err) {
                                return SampleCommand(sample, out, err);
                              }, [&sample] { return sample.base; });
  sampleCmd->add_option("BASE", sample.base)->required();
  sampleCmd->add_option("--issues", sample.issues, "number of issues")->required()->check(CLI::NonNegativeNumber);
  sampleCmd->add_option("--seed", sample.seed, "the same seed gives the same data (default 1)");
  sampleCmd->add_option("--user", sample.user);

  auto& list = words.Keep<ListOptions>();
  auto& filter = words.Keep<std::string>();
  auto& filterOpt = words.Keep<CLI::Option*>();  // set below, read once parsed
  auto* listCmd = words.Add("list", "list the issues of a view",
                            [&list, &filter, &filterOpt](std::ostream& out, std::ostream& err) {
                              if (*filterOpt) list.filter = filter;
                              return ListCommand(list, out, err);
                            }, [&list] { return list.base; });
  listCmd->add_option("BASE", list.base)->required();
  auto* viewOpt = listCmd->add_option("--view", list.view, "view id (default: all)");
  filterOpt = listCmd->add_option("--filter", filter, "a filter expression instead of a view");
  viewOpt->excludes(filterOpt);
  listCmd->add_option("--user", list.user, "the current user (default: login name)");
  listCmd->add_option("--document", list.document, "id of the selected document");
  listCmd->add_option("--format", list.format, "table, csv or json")->check(CLI::IsMember({"table", "csv", "json"}));

  auto& views = words.Keep<ShowOptions>();
  auto* viewsCmd = words.Add("views", "the views of both blocks", [&views](std::ostream& out, std::ostream& err) {
    return ViewsCommand(views, out, err);
  });
  viewsCmd->add_option("BASE", views.base)->required();
  viewsCmd->add_option("--user", views.user);

  auto& types = words.Keep<ShowOptions>();
  auto* typesCmd = words.Add("types", "the issue type catalogue", [&types](std::ostream& out, std::ostream& err) {
    return TypesCommand(types, out, err);
  });
  typesCmd->add_option("BASE", types.base)->required();
  typesCmd->add_option("--user", types.user);

  auto& typesEdit = words.Keep<TypesEditOptions>();
  auto* typesEditCmd = words.Add("types-edit", "add, change, rename, delete or restore issue types",
                                 [&typesEdit](std::ostream& out, std::ostream& err) {
                                   return TypesEditCommand(typesEdit, out, err);
                                 });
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
}

}  // namespace app

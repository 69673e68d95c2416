#pragma once
// The tables of a client file as the stand-in host creates them: the issue
// table (ts), the document table (sh), the annotation table (an) and the
// accounts and settings table (ac), each with its memo file and compound
// index. Field widths are the host's choice and are listed in
// docs/client-file.md.

#include <string>
#include <vector>

#include "xbase/codebase/codebase.h"

namespace app {

struct TableSchema {
  std::string suffix;  // "ts", "sh", "an", "ac": the file is base path + suffix + ".dbf"
  std::string alias;   // "TS", "SH", "AN", "AC"
  std::vector<xbase::FieldDef> fields;
  std::vector<xbase::TagDef> tags;
};

// The four tables, in the order they are created.
const std::vector<TableSchema>& ClientFileSchema();
// One of them by suffix ("ts" ...); throws std::out_of_range for another name.
const TableSchema& ClientFileTable(const std::string& suffix);

// Creates the four tables of a new client file at `basePath` (folder plus file
// name without extension). Refuses, creating nothing, when any of the files
// exists. Returns an empty text on success, else what went wrong. The tables
// are closed again afterwards.
std::string CreateClientFileTables(CODE4& c4, const std::string& basePath);

}  // namespace app

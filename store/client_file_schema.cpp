/*
 * Describes the four tables of a client file and creates them on disk. MakeSchema fills the list
 * once, and ClientFileSchema keeps it for the program's life, so ClientFileTable and
 * CreateClientFileTables hand out references into that one list. Creation runs in two passes: the
 * first looks for every file the tables would use, and only when none exists does the second
 * create each table and close it again.
 */
#include "store/client_file_schema.h"

#include <stdexcept>

#include "xbase/base/file_io.h"

namespace app {
namespace {

// Date-times are stored as text in the host's date-time form.
constexpr int kDateTimeWidth = 24;

// Each entry gives suffix, alias, field list and tag list; 'C' is character, 'N' numeric, 'L'
// logical and 'M' memo, whose text lives in the table's .fpt file.
std::vector<TableSchema> MakeSchema() {
  using F = xbase::FieldDef;
  using T = xbase::TagDef;
  std::vector<TableSchema> tables;

  // The issue table, with date-times held as 24-character text rather than date fields, so they
  // keep the host's text form.
  tables.push_back({"ts", "TS",
                    {
                        F{"kxguid", 'C', 22, 0},     F{"fileid", 'C', 40, 0},
                        F{"docid", 'C', 22, 0},      F{"objectid", 'C', 49, 0},
                        F{"objecttype", 'C', 4, 0},  F{"field", 'C', 30, 0},
                        F{"type", 'C', 2, 0},        F{"id", 'C', 20, 0},
                        F{"subject", 'C', 120, 0},   F{"desc", 'M', 10, 0},
                        F{"resolution", 'M', 10, 0}, F{"priority", 'C', 1, 0},
                        F{"createdby", 'C', 20, 0},  F{"assignedto", 'C', 30, 0},
                        F{"createdon", 'C', kDateTimeWidth, 0},
                        F{"modifiedon", 'C', kDateTimeWidth, 0},
                        F{"kxdated", 'C', kDateTimeWidth, 0},
                        F{"kxdater", 'C', kDateTimeWidth, 0},
                        F{"starton", 'C', kDateTimeWidth, 0},
                        F{"dueon", 'C', kDateTimeWidth, 0},
                        F{"reminder", 'C', kDateTimeWidth, 0},
                        F{"completeon", 'C', kDateTimeWidth, 0},
                        F{"clearedon", 'C', kDateTimeWidth, 0},
                        F{"roll", 'L', 1, 0},        F{"archive", 'L', 1, 0},
                        F{"status", 'C', 1, 0},      F{"percent", 'N', 3, 0},
                        F{"cleared", 'L', 1, 0},     F{"historycre", 'M', 10, 0},
                        F{"historycom", 'M', 10, 0}, F{"exinfo", 'M', 10, 0},
                        F{"clearedby", 'C', 20, 0},  F{"completeby", 'C', 20, 0},
                    },
                    {T{"T1", "kxguid", "", false, false}, T{"T14", "id", "", false, false}}});

  // Tag "t5" is keyed on UPPER(schedule), so lookups in it ignore case.
  tables.push_back({"sh", "SH",
                    {
                        F{"kxguid", 'C', 22, 0},    F{"prg", 'C', 2, 0},
                        F{"type", 'C', 1, 0},       F{"schedule", 'C', 20, 0},
                        F{"sch_desc", 'C', 100, 0}, F{"access", 'C', 2, 0},
                        F{"plholdtype", 'C', 2, 0},
                    },
                    {T{"T1", "kxguid", "", false, false}, T{"T6", "kxguid", "", false, false},
                     T{"t5", "UPPER(schedule)", "", false, false}}});

  tables.push_back({"an", "AN",
                    {
                        F{"type", 'C', 4, 0},        F{"argument", 'C', 22, 0},
                        F{"documentid", 'C', 249, 0}, F{"kxguid", 'C', 22, 0},
                        F{"objecttype", 'C', 4, 0},  F{"objectid", 'C', 49, 0},
                        F{"field", 'C', 30, 0},      F{"before", 'M', 10, 0},
                        F{"user", 'C', 20, 0},       F{"lastuser", 'C', 20, 0},
                        F{"role", 'C', 10, 0},       F{"content", 'M', 10, 0},
                        F{"context", 'M', 10, 0},    F{"checksum", 'C', 20, 0},
                        F{"kxdate", 'C', kDateTimeWidth, 0},
                        F{"createdon", 'C', kDateTimeWidth, 0},
                        F{"andate", 'C', kDateTimeWidth, 0},
                        F{"ancreadate", 'C', kDateTimeWidth, 0},
                        F{"kxchecksum", 'C', 20, 0}, F{"conschksum", 'C', 20, 0},
                        F{"extchksum", 'C', 20, 0},
                    },
                    {T{"T2", "argument", "", false, false}, T{"T6", "kxguid", "", false, false}}});

  // Tag "T1" is keyed on UPPER(act_num), so account numbers are found without regard to case.
  tables.push_back({"ac", "AC",
                    {
                        F{"act_type", 'C', 1, 0},   F{"act_num", 'C', 20, 0},
                        F{"short_name", 'C', 8, 0}, F{"entity", 'C', 40, 0},
                        F{"long_desc", 'M', 10, 0},
                    },
                    {T{"T1", "UPPER(act_num)", "", false, false}}});
  return tables;
}

}  // namespace

// A function-local static is built on the first call, and the language makes that initialization
// happen once even when threads race.
const std::vector<TableSchema>& ClientFileSchema() {
  static const std::vector<TableSchema> schema = MakeSchema();
  return schema;
}

// A linear search with exact, case-sensitive comparison: "ts" finds the issue table, but "TS" (the
// alias) throws.
const TableSchema& ClientFileTable(const std::string& suffix) {
  for (const TableSchema& t : ClientFileSchema()) {
    if (t.suffix == suffix) return t;
  }
  throw std::out_of_range("no client-file table " + suffix);
}

std::string CreateClientFileTables(CODE4& c4, const std::string& basePath) {
  // An empty base path would create files named only by suffix and extension, such as "ts.dbf", so
  // it is refused.
  if (basePath.empty()) return "the client file's base path is empty";
  // All twelve paths (four tables times .dbf, .fpt and .cdx) are checked before anything is
  // created, so an existing file stops the call with nothing new on disk.
  for (const TableSchema& t : ClientFileSchema()) {
    for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
      // The suffix is appended straight to the base path: "/data/book" gives "/data/bookts.dbf",
      // "/data/bookts.fpt" and so on.
      std::string path = basePath + t.suffix + ext;
      if (xbase::FileExists(path)) return "a client file already exists at " + basePath + " (" + path + ")";
    }
  }
  for (const TableSchema& t : ClientFileSchema()) {
    std::string path = basePath + t.suffix + ".dbf";
    // The engine derives the memo and index files from the .dbf path and the field and tag lists.
    DATA4* table = d4create(&c4, path.c_str(), t.fields, t.tags);
    if (table == nullptr) {
      // The text is copied before error4set clears the environment's error, so the caller gets the
      // reason and the environment is left without a pending error.
      std::string why = c4.errorText.empty() ? "unknown error" : c4.errorText;
      error4set(&c4, 0);
      return "cannot create " + path + ": " + why;
    }
    // Closing at once leaves no handle open; rowsets open the tables again by path or alias.
    d4close(table);
  }
  return {};
}

}  // namespace app

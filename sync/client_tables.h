#pragma once
// The tables of a client file that copying writes, by full path.

#include <string>

namespace task_sync {

struct ClientTables {
  std::string issues;       // "...ts.dbf"
  std::string documents;    // "...sh.dbf"
  std::string annotations;  // "...an.dbf"
  std::string settings;     // "...ac.dbf"
};

// The tables of the client file with this base path.
inline ClientTables ClientTablesAt(const std::string& basePath) {
  return {basePath + "ts.dbf", basePath + "sh.dbf", basePath + "an.dbf", basePath + "ac.dbf"};
}

}  // namespace task_sync

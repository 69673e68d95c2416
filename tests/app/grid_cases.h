#pragma once
// The client file on which the grid words are tried, the same cases the
// issue grid's widget tests use: jdoe signed in without the general rights;
// A1 (not started), A2 (completed), A3 (in progress) are jdoe's; B1 and B2
// are bsmith's, B1 assigned to bsmith, B2 to Everyone.

#include <fstream>
#include <string>

#include "platform/ini_file.h"
#include "store/client_file_schema.h"
#include "tests/app/client_fixture.h"
#include "xbase/codebase/codebase.h"

namespace app_test {

// Rights 74 and 100 held by nobody (init gives them to its user).
inline void WithoutGeneralRights(const std::string& base) {
  std::string ini = FileBytes(base + "host.ini");
  for (const char* right : {"74", "100"}) ini = platform::ini::WithValue(ini, "Rights", right, "");
  std::ofstream(base + "host.ini", std::ios::binary | std::ios::trunc) << ini;
}

inline std::string MakeGridCases(const testing_support::TempDir& dir) {
  const std::string base = MakeClientFile(dir, "", "jdoe");
  WithoutGeneralRights(base);
  CODE4 c4;
  DATA4* issues = d4open(&c4, (base + "ts.dbf").c_str());
  EXPECT_NE(issues, nullptr) << c4.errorText;
  struct Row { const char *id, *creator, *assignee, *status; };
  const Row rows[] = {{"A1", "jdoe", "bsmith", "N"}, {"A2", "jdoe", "bsmith", "C"}, {"A3", "jdoe", "bsmith", "I"},
                      {"B1", "bsmith", "bsmith", "N"}, {"B2", "bsmith", "AERq8FuI0H2LWHLNo6P8yi", "N"}};
  for (const Row& r : rows) {
    d4append_start(issues, 0);
    d4blank(issues);
    const std::string guid = std::string("GRIDCASE") + r.id + "xxxxxxxxxxxx";
    f4assign(d4field(issues, "kxguid"), guid);
    f4assign(d4field(issues, "id"), r.id);
    f4assign(d4field(issues, "subject"), std::string("Issue ") + r.id);
    f4assign(d4field(issues, "createdby"), r.creator);
    f4assign(d4field(issues, "assignedto"), r.assignee);
    f4assign(d4field(issues, "status"), r.status);
    f4assign(d4field(issues, "percent"), std::string(r.status) == "C" ? "100" : "10");
    f4assign(d4field(issues, "cleared"), "F");
    EXPECT_EQ(d4append(issues), 0) << c4.errorText;
  }
  d4close(issues);
  return base;
}

}  // namespace app_test

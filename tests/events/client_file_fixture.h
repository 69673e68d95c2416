#pragma once
// A small client file for the events tests: the issue and document tables
// made by the host's own schema in a temporary folder, open under the aliases
// "TS" and "SH", with a host frame that knows a few user names.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "host/settings_collection.h"
#include "platform/date_time.h"
#include "store/client_file_schema.h"
#include "tests/support/fake_frame.h"
#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

namespace events_test {

using FieldValues = std::map<std::string, std::string>;

// The stored text of a GMT date-time.
inline std::string StoredDate(int y, int mo, int d, int h = 0, int mi = 0) {
  return platform::DateTimeToStringA(platform::OleFromYmdHms(y, mo, d, h, mi), 0);
}

// An issue's exinfo listing these type ids under "tasks/types", written
// through the settings collection as the editor writes it.
inline std::string ExinfoWithTypes(std::initializer_list<const char*> ids) {
  host::CXMLValueCollection info;
  for (const char* id : ids) info.SetValue(info.GetUniqueArrayElement("tasks/types", -1) + "/id", id);
  return info.GetXML();
}

// Appends a record with these field texts (memo fields take the whole text).
inline void AppendRecord(DATA4* table, const FieldValues& values) {
  ASSERT_EQ(d4append_start(table, 0), 0);
  d4blank(table);
  for (const auto& [name, text] : values) {
    FIELD4* field = d4field(table, name.c_str());
    ASSERT_NE(field, nullptr) << name;
    if (f4type(field) == 'M') {
      f4memo_assign(field, text);
    } else {
      f4assign(field, text);
    }
  }
  ASSERT_EQ(d4append(table), 0) << d4code(table)->errorText;
}

class ClientFile {
 public:
  ClientFile() : frameScope_(&frame) {
    frame.displayNames = {{"jdoe", "Jane Doe"}, {"bsmith", "Bob Smith"}};
    const std::string error = app::CreateClientFileTables(code, base);
    EXPECT_EQ(error, "");
    issues = d4open(&code, (base + "ts.dbf").c_str());
    documents = d4open(&code, (base + "sh.dbf").c_str());
    EXPECT_NE(issues, nullptr) << code.errorText;
    EXPECT_NE(documents, nullptr) << code.errorText;
    if (issues) d4alias_set(issues, "TS");
    if (documents) d4alias_set(documents, "SH");
  }

  // Appends an issue and leaves the table on it.
  void AddIssue(const FieldValues& values) { AppendRecord(issues, values); }
  void AddDocument(const std::string& kxguid, const std::string& schedule) {
    AppendRecord(documents, {{"kxguid", kxguid}, {"prg", "ac"}, {"schedule", schedule}});
  }

  testing_support::TempDir dir;
  const std::string base = dir.File("acme");
  testing_support::FakeFrame frame;
  CODE4 code;
  DATA4* issues = nullptr;
  DATA4* documents = nullptr;

 private:
  testing_support::ScopedMainWindow frameScope_;
};

// An issue with every field the event record carries.
inline FieldValues FullIssue() {
  return {
      {"kxguid", "QUJDREVGR0hJSktMTU5PUA"},
      {"fileid", "F-17"},
      {"id", "JD-004"},
      {"docid", "RG9jdW1lbnRPbmVfX19fXw"},
      {"objectid", "cell B4"},
      {"objecttype", "CELL"},
      {"field", "amount"},
      {"type", "RN"},
      {"subject", "Check the accruals   "},
      {"desc", "{\\rtf1\\ansi Accruals are {\\b off} by 10.\\par}"},
      {"resolution", "Fixed in journal 12."},
      {"priority", "0"},
      {"status", "W"},
      {"percent", "40"},
      {"createdby", "jdoe"},
      {"assignedto", "EVqnEUD7E2pPP3LnKPw4eF"},
      {"completeby", "ghost"},
      {"clearedby", "SUP"},
      {"roll", "T"},
      {"archive", "F"},
      {"cleared", "T"},
      {"createdon", StoredDate(2026, 3, 1, 9, 30)},
      {"modifiedon", StoredDate(2026, 3, 2, 10, 0)},
      {"kxdated", StoredDate(2026, 3, 2, 10, 0)},
      {"kxdater", StoredDate(2026, 3, 1, 9, 30)},
      {"starton", StoredDate(2026, 3, 5)},
      {"dueon", StoredDate(2026, 3, 31)},
  };
}

}  // namespace events_test

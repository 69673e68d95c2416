#pragma once
// Small issue tables for the store tests, made with d4create in a temporary
// folder: the issue fields with widths of our choice, date-times as text,
// tags T1 on kxguid and T14 on id.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

namespace store_test {

inline std::vector<xbase::FieldDef> IssueFields(int idWidth = 20) {
  return {
      {"kxguid", 'C', 22, 0},     {"fileid", 'C', 22, 0},     {"docid", 'C', 22, 0},
      {"objectid", 'C', 22, 0},   {"objecttype", 'C', 10, 0}, {"field", 'C', 10, 0},
      {"type", 'C', 2, 0},        {"id", 'C', idWidth, 0},    {"subject", 'C', 100, 0},
      {"desc", 'M', 10, 0},       {"resolution", 'M', 10, 0}, {"priority", 'C', 1, 0},
      {"createdby", 'C', 20, 0},  {"assignedto", 'C', 22, 0}, {"createdon", 'C', 19, 0},
      {"modifiedon", 'C', 19, 0}, {"kxdated", 'C', 19, 0},    {"kxdater", 'C', 19, 0},
      {"starton", 'C', 19, 0},    {"dueon", 'C', 19, 0},      {"reminder", 'C', 19, 0},
      {"completeon", 'C', 19, 0}, {"clearedon", 'C', 19, 0},  {"roll", 'L', 1, 0},
      {"archive", 'L', 1, 0},     {"status", 'C', 1, 0},      {"percent", 'N', 3, 0},
      {"cleared", 'L', 1, 0},     {"historycre", 'M', 10, 0}, {"historycom", 'M', 10, 0},
      {"exinfo", 'M', 10, 0},     {"clearedby", 'C', 20, 0},  {"completeby", 'C', 20, 0},
  };
}

inline std::vector<xbase::TagDef> IssueTags() { return {{"T1", "kxguid", "", false, false}, {"T14", "id", "", false, false}}; }

// Creates `name`.dbf in `dir` and closes it again; returns its path.
inline std::string CreateTable(const testing_support::TempDir& dir, const std::string& name,
                               const std::vector<xbase::FieldDef>& fields,
                               const std::vector<xbase::TagDef>& tags) {
  CODE4 c4;
  const std::string path = dir.File(name + ".dbf");
  DATA4* d4 = d4create(&c4, path.c_str(), fields, tags);
  EXPECT_NE(d4, nullptr) << c4.errorText;
  if (d4) d4close(d4);
  return path;
}

// Appends one record with the given field texts.
inline void AppendRecord(DATA4* d4, const std::vector<std::pair<std::string, std::string>>& values) {
  ASSERT_EQ(d4append_start(d4, 0), 0);
  d4blank(d4);
  for (const auto& [name, text] : values) {
    FIELD4* f = d4field(d4, name.c_str());
    ASSERT_NE(f, nullptr) << name;
    if (f4type(f) == 'M') {
      f4memo_assign(f, text);
    } else {
      f4assign(f, text);
    }
  }
  ASSERT_EQ(d4append(d4), 0) << d4code(d4)->errorText;
}

// An open issue table with some records, each given by its id (and kxguid "G<id>").
struct IssueTable {
  testing_support::TempDir dir;
  CODE4 code;
  DATA4* table = nullptr;
  std::string path;

  explicit IssueTable(const std::vector<std::string>& ids = {}, int idWidth = 20) {
    path = CreateTable(dir, "ts", IssueFields(idWidth), IssueTags());
    table = d4open(&code, path.c_str());
    EXPECT_NE(table, nullptr) << code.errorText;
    for (const auto& id : ids) AppendRecord(table, {{"kxguid", "G" + id}, {"id", id}, {"status", "N"}});
  }
};

}  // namespace store_test

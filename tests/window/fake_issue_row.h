#pragma once
// The current row of a grid for tests: the values of the issue's fields, the
// columns the grid shows and the document column's text, all set by the test.

#include <map>
#include <set>
#include <string>

#include "window/current_issue_row.h"
#include "users/user_text.h"

namespace window_test {

class FakeIssueRow : public CurrentIssueRow {
 public:
  std::map<std::string, VariantVariable::Variable> values;  // by lower-case field name
  std::set<std::string> columns;                           // shown columns; every valued field when empty
  std::string documentText;

  FakeIssueRow& Set(const std::string& key, VariantVariable::Variable value) {
    values[key] = std::move(value);
    return *this;
  }

  bool HasColumn(std::string_view key) const override {
    const std::string k = user_text::ToLower(key);
    return columns.empty() ? values.count(k) != 0 : columns.count(k) != 0;
  }
  VariantVariable::Variable GetValue(std::string_view key) const override {
    auto it = values.find(user_text::ToLower(key));
    return it == values.end() ? VariantVariable::Variable() : it->second;
  }
  std::string GetDocumentText() const override { return documentText; }
};

}  // namespace window_test

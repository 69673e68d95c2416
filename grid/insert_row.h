#pragma once
// The insert row of a grid: the text it shows when empty (no text: no insert
// row), and what was typed into it, by column, until the row is written or
// dropped.

#include <map>
#include <string>

namespace grid {

class InsertRow {
 public:
  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& Text() const { return text_; }
  bool HasText() const { return !text_.empty(); }

  void SetValue(int column, std::string editText) { typed_[column] = std::move(editText); }
  // The text typed into `column`; empty when none.
  std::string Value(int column) const;
  bool HasPending() const { return !typed_.empty(); }
  const std::map<int, std::string>& Values() const { return typed_; }  // column -> typed text
  void Drop() { typed_.clear(); }

 private:
  std::string text_;
  std::map<int, std::string> typed_;
};

}  // namespace grid

#pragma once
// The objects behind the CodeBase-style handles, shared by the codebase_*.cpp
// files. Not for use outside the engine.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "xbase/base/error.h"
#include "xbase/codebase/codebase.h"
#include "xbase/table/table_cursor.h"

struct FIELD4 {
  DATA4* data = nullptr;
  int index = 0;
};

struct TAG4 {
  DATA4* data = nullptr;
  int index = 0;
};

struct DATA4 {
  DATA4(CODE4* c4, std::shared_ptr<xbase::Table> table);
  CODE4* code;
  std::shared_ptr<xbase::Table> shared;  // keeps the table open while this handle lives
  xbase::TableCursor cursor;
  std::string alias;
  std::string fileName;
  std::vector<FIELD4> fields;
  std::vector<TAG4> tags;
};

struct DATA4STATE {
  xbase::TableCursor::State state;
};

namespace xbase {

// The tables an environment holds open.
class Environment {
 public:
  std::vector<std::unique_ptr<DATA4>> tables;
};

// Sets the environment's error from an engine fault (and writes it to standard
// error unless errors are switched off).
void ReportError(CODE4* c4, int code, const std::string& text);

// Runs `body`, turning engine faults into the environment's error; returns
// `failure` when one was raised.
template <typename Body, typename Result>
Result Guarded(CODE4* c4, Result failure, Body&& body) {
  try {
    return body();
  } catch (const Error& e) {
    ReportError(c4, e.code(), e.what());
  } catch (const std::bad_alloc&) {
    ReportError(c4, kErrData, "out of memory");
  } catch (const std::exception& e) {
    ReportError(c4, kErrData, e.what());
  }
  return failure;
}

// An expression scope over one handle: its fields, under its alias.
class HandleScope : public ExprScope {
 public:
  explicit HandleScope(const DATA4& d4) : d4_(d4) {}
  std::optional<FieldInfo> FindField(std::string_view alias, std::string_view name) const override;
  std::string ToTableText(std::string_view utf8) const override { return d4_.cursor.GetTable().ToTableText(utf8); }
  int CodePageNumber() const override { return d4_.cursor.GetTable().CodePageNumber(); }

 private:
  const DATA4& d4_;
};

// The UTF-8 text of an expression value: character values converted from the
// table's code page, numbers without padding, dates as CCYYMMDD, "T"/"F".
std::string ValueText(const Table& table, const Value& value, int length);

}  // namespace xbase

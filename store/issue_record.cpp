/*
 * Reads and writes named fields of a table's current record through the CodeBase field calls. Each
 * call resolves the name with FindField first, so a missing field, a null table or an over-long
 * name all fall back to the empty, false or zero result.
 */
#include "store/issue_record.h"

#include <cstdlib>
#include <cstring>

#include "store/text_trim.h"
#include "xbase/codebase/codebase.h"

namespace {

// Copies the name into a NUL-terminated 64-byte buffer for d4field; names of 64 bytes or more are
// treated as absent.
FIELD4* FindField(DATA4* table, std::string_view name) {
  char buffer[64];
  if (!table || name.empty() || name.size() >= sizeof buffer) return nullptr;
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  return d4field(table, buffer);
}

using text::Trim;

}  // namespace

std::string GetIssueFieldText(DATA4* table, std::string_view name, bool trim) {
  FIELD4* field = FindField(table, name);
  if (!field) return {};
  std::string text = f4type(field) == 'M' ? f4memo_str(field) : f4str(field);
  return trim ? std::string(Trim(text)) : text;
}

bool SetIssueFieldText(DATA4* table, std::string_view name, std::string_view text) {
  FIELD4* field = FindField(table, name);
  if (!field) return false;
  const int rc = f4type(field) == 'M' ? f4memo_assign(field, text) : f4assign(field, text);
  return rc >= 0;
}

bool GetIssueFieldLogical(DATA4* table, std::string_view name) {
  FIELD4* field = FindField(table, name);
  if (!field) return false;
  if (f4type(field) == 'L') return f4true(field) != 0;
  // Other field types read as text: "Yes" gives true by its first letter and "0.5" by strtod,
  // while "N" or "abc" parse as 0 and give false.
  const std::string text(Trim(f4str(field)));
  if (text.empty()) return false;
  const char c = text[0];
  if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return true;
  return std::strtod(text.c_str(), nullptr) != 0.0;
}

bool SetIssueFieldLogical(DATA4* table, std::string_view name, bool value) {
  return SetIssueFieldText(table, name, value ? "T" : "F");
}

int GetIssueFieldWidth(DATA4* table, std::string_view name) {
  FIELD4* field = FindField(table, name);
  return field ? f4len(field) : 0;
}

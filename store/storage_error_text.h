#pragma once
// A database exception's message for a person to read.

#include <string>

#include "store/db_exception.h"

// The message without the rowset layer's bracketed prefixes
// ("[Quorvane] [CodeBaseRowset] ").
inline std::string StorageErrorText(const CDBException& e) {
  std::string text = e.m_strError;
  while (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find("] ");
    if (close == std::string::npos) break;
    text.erase(0, close + 2);
  }
  return text;
}

#pragma once
// The database exception: how the rowset layer reports an error of the
// database engine. The message is the layer's prefix followed by the engine's
// own text, e.g. "[Quorvane] [CodeBaseRowset] no field of that name: ...".

#include <stdexcept>
#include <string>

class CDBException : public std::runtime_error {
 public:
  // `code` is the engine's (negative) error code, 0 when there is none.
  explicit CDBException(const std::string& message, int code = 0)
      : std::runtime_error(message), m_strError(message), m_nRetCode(code) {}

  std::string m_strError;
  int m_nRetCode;
};

#pragma once
// Errors of the xBase engine. Inside the engine, faults are thrown as
// xbase::Error; the CodeBase-style calls (codebase.h) catch them and report
// them through the environment's error code and text instead.

#include <stdexcept>
#include <string>

namespace xbase {

// Error codes (negative, as the environment reports them).
enum ErrorCode : int {
  kErrNone = 0,
  kErrCreate = -10,      // a file could not be created
  kErrLock = -50,        // a lock held by another process was not let go in time
  kErrOpen = -60,        // a file could not be opened
  kErrRead = -70,        // a read failed or came up short
  kErrWrite = -80,       // a write failed
  kErrData = -200,       // the table file is damaged (header, record count, descriptors)
  kErrFieldName = -210,  // no field of that name
  kErrMemo = -230,       // the memo file is damaged or a memo pointer is out of range
  kErrIndex = -310,      // the index file is damaged (page out of range, bad key length ...)
  kErrUnique = -340,     // a key already exists in a unique tag that refuses duplicates
  kErrTagName = -330,    // no tag of that name
  kErrExpression = -400, // an expression does not parse or does not fit its use
  kErrType = -410,       // operands or arguments of the wrong type
  kErrCodePage = -500,   // a character that the table's code page cannot hold
  kErrUsage = -900,      // a call made in a state that does not allow it
};

class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace xbase

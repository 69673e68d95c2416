#pragma once
// The issue table's append lock for the length of a scope: while it is held
// no other process appends to the table or changes a record of it, so that a
// reference number can be checked (or chosen) and the record written as one
// step. Ending the scope lets go of every lock this process holds across
// calls on the table (d4unlock); the save and the command-line words hold
// none of their own while it lasts.

#include <unistd.h>

#include <string>

#include "store/db_exception.h"
#include "xbase/codebase/codebase.h"

class AppendLock {
 public:
  // Takes the lock, waiting up to the environment's lock timeout. A lock
  // that cannot be had raises a database exception that says so (or that
  // the table's file may only be read); the environment's error is left clear.
  explicit AppendLock(DATA4* table) : table_(table) {
    if (!table_) return;
    if (d4lock_append(table_) == 0) return;
    CODE4* code = d4code(table_);
    const int failure = code->errorCode;
    std::string why = code->errorText;
    error4set(code, 0);
    const std::string path = d4file_name(table_);
    table_ = nullptr;
    if (::access(path.c_str(), W_OK) != 0)
      throw CDBException("cannot write " + path + ": the file may only be read", failure);
    throw CDBException("the issue table could not be locked for writing (" + why + ")", failure);
  }
  ~AppendLock() {
    if (!table_) return;
    // Letting go reports nothing; an error already set is the one to report.
    CODE4* code = d4code(table_);
    const int saved = code->errorCode;
    const std::string text = code->errorText;
    d4unlock(table_);
    code->errorCode = saved;
    code->errorText = text;
  }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;

 private:
  DATA4* table_;
};

#pragma once
// Errors belong to the call that caused them. An EngineErrorScope marks a
// stretch of engine calls whose own failures are handled (or deliberately
// passed over) inside it: when it ends, the environment's error is put back
// to what it was when the scope began, so that an error raised inside never
// surfaces later in an unrelated call, and an error raised before it by
// other code is neither cleared nor replaced.

#include <string>

#include "xbase/codebase/codebase.h"

class EngineErrorScope {
 public:
  explicit EngineErrorScope(CODE4* environment)
      : environment_(environment),
        code_(environment ? environment->errorCode : 0),
        text_(environment ? environment->errorText : std::string()) {
    // The calls inside start clean, so that Raised() tells their own failures.
    if (environment_ && code_ < 0) error4set(environment_, 0);
  }
  ~EngineErrorScope() {
    if (!environment_) return;
    environment_->errorCode = code_;
    environment_->errorText = text_;
  }
  EngineErrorScope(const EngineErrorScope&) = delete;
  EngineErrorScope& operator=(const EngineErrorScope&) = delete;

  // True when a call inside the scope has failed (and its error is still set).
  bool Raised() const { return environment_ && environment_->errorCode < 0; }
  // Forgets the failure of a call inside the scope.
  void Clear() {
    if (environment_) error4set(environment_, 0);
  }

 private:
  CODE4* environment_;
  int code_;
  std::string text_;
};

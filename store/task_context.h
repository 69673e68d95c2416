#pragma once
// What the issue store needs of the task manager of an Issues window: its
// database session and the reference numbers of the issues open in its
// editors. The task manager implements this; functions that may run without
// a window take a null pointer.

#include <string>
#include <vector>

struct CODE4;

class IssueTaskContext {
 public:
  virtual ~IssueTaskContext() = default;
  // The host's database session of the client file; may be null.
  virtual CODE4* GetCodeBase() const = 0;
  // The reference numbers of the issues open in editors (as entered).
  virtual std::vector<std::string> GetOpenIssueNumbers() const = 0;
};

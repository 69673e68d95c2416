#pragma once
// Generated sample data for a client file: documents, users (in the plain
// store and, when the client file has no users files yet, in the secured
// store with one group), and issues of every type (some with several types)
// with statuses, priorities, assignees, due dates, some completed and
// cleared, and plain or rich-text descriptions. The same seed gives the same
// data: every value, identifiers and dates included, comes from the seed;
// dates are placed before a fixed reference day, 1 December 2026.

#include <string>

namespace app {

class ClientSession;

struct SampleOptions {
  int issues = 100;
  unsigned long long seed = 1;
};

struct SampleResult {
  int documents = 0;
  int users = 0;
  int issues = 0;
  bool securedStore = false;  // users.xml and groups.xml were written and the store switched to them
};

// The sample users, the first of them Mary-Ann de Vries ("mvries").
struct SampleUser {
  const char* id;
  const char* fullName;
};
const SampleUser* SampleUsers(int& count);
// The sample group's number and description.
inline constexpr const char* kSampleGroupNumber = "10";
inline constexpr const char* kSampleGroupName = "Audit Team";

// Adds the sample to the open client file. False, with a one-line `error`,
// when a write is refused; what was written before stays.
bool WriteSample(ClientSession& session, const SampleOptions& options, SampleResult& result, std::string& error);

}  // namespace app

// Several papyrel-issues processes on one client file at once, as several
// people work in it: every reference number is given out once, and every
// operation a process reported done is in the file afterwards, with nothing
// else changed.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "tests/app/run_program.h"
#include "tests/support/temp_dir.h"
#include "users/user_text.h"

namespace {

using app_test::IssuesProgram;
using app_test::ProgramResult;
using app_test::RunProgram;

// What a live issue should show: its subject and whether it is completed.
struct Expected {
  std::string subject;
  bool completed = false;
};

// Number -> what `list` should show for it.
using Issues = std::map<std::string, Expected>;

// The live issues as `list --format json` shows them, by number.
Issues Listed(const std::string& base, const std::string& scratch) {
  const ProgramResult r = RunProgram(IssuesProgram(), {"list", base, "--filter", ".T.", "--format", "json"}, scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  Json::Value rows;
  std::istringstream(r.out) >> rows;
  Issues issues;
  for (const Json::Value& row : rows) {
    const std::string number = user_text::Trim(row["id"].asString());
    EXPECT_EQ(issues.count(number), 0u) << "number " << number << " listed twice";
    issues[number] = {user_text::Trim(row["subject"].asString()), row["status"].asString() == "Completed"};
  }
  return issues;
}

std::string FirstLine(const std::string& text) { return user_text::Trim(text.substr(0, text.find('\n'))); }

// One writer process after another, as one person works: `new`, and on its
// own issues `edit`, `complete` and `delete`, chosen at random. It keeps what
// each operation that reported success should have left.
class Writer {
 public:
  Writer(std::string base, int id, int operations, bool onlyNew)
      : base_(std::move(base)), id_(id), operations_(operations), onlyNew_(onlyNew), random_(1000u + id) {}

  void Run() {
    for (int i = 0; i < operations_; ++i) {
      const int choice = onlyNew_ || mine_.empty() ? 0 : static_cast<int>(random_() % 5);
      if (choice <= 1) {
        New(i);
      } else {
        auto it = mine_.begin();
        std::advance(it, random_() % mine_.size());
        if (choice == 2) Edit(it->first, i);
        else if (choice == 3) Complete(it->first);
        else Delete(it->first);
      }
    }
  }

  const Issues& Mine() const { return mine_; }
  const std::vector<std::string>& Reported() const { return reported_; }
  const std::vector<std::string>& Failures() const { return failures_; }
  // Subjects of operations that failed: none of them may be stored.
  const std::set<std::string>& Refused() const { return refused_; }

 private:
  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(IssuesProgram(), args, scratch_.path()); }
  std::string Subject(int i) const { return "writer " + std::to_string(id_) + " step " + std::to_string(i); }
  void Failed(const std::string& what, const ProgramResult& r) {
    failures_.push_back(what + " (exit " + std::to_string(r.status) + "): " + r.err);
  }

  void New(int i) {
    const ProgramResult r = Run({"new", base_, "--subject", Subject(i), "--user", "jdoe"});
    if (r.status != 0) {
      refused_.insert(Subject(i));
      return Failed("new", r);
    }
    const std::string number = FirstLine(r.out);
    reported_.push_back(number);
    mine_[number] = {Subject(i), false};
  }
  void Edit(const std::string& number, int i) {
    const ProgramResult r = Run({"edit", base_, number, "--subject", Subject(i), "--user", "jdoe"});
    if (r.status != 0) {
      refused_.insert(Subject(i));
      return Failed("edit " + number, r);
    }
    mine_[number].subject = Subject(i);
  }
  void Complete(const std::string& number) {
    const ProgramResult r = Run({"complete", base_, number, "--user", "jdoe"});
    if (r.status != 0) return Failed("complete " + number, r);
    if (r.out == number + ": completed\n") mine_[number].completed = true;
    else if (r.out == number + ": reopened\n") mine_[number].completed = false;
    else failures_.push_back("complete " + number + " said: " + r.out);
  }
  void Delete(const std::string& number) {
    const ProgramResult r = Run({"delete", base_, number, "--yes", "--user", "jdoe"});
    if (r.status != 0) return Failed("delete " + number, r);
    EXPECT_EQ(r.out, number + ": deleted\n");
    mine_.erase(number);
  }

  std::string base_;
  int id_;
  int operations_;
  bool onlyNew_;
  std::mt19937 random_;
  testing_support::TempDir scratch_;
  Issues mine_;
  std::vector<std::string> reported_;
  std::vector<std::string> failures_;
  std::set<std::string> refused_;
};

struct Case {
  const char* name;
  int writers;
  int operations;  // per writer
  bool onlyNew;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SeveralWriters : public ::testing::TestWithParam<Case> {};

TEST_P(SeveralWriters, EveryReportedOperationIsInTheFileAndNumbersAreUnique) {
  const Case& c = GetParam();
  testing_support::TempDir dir, scratch;
  const std::string base = dir.File("acme");
  ASSERT_EQ(RunProgram(IssuesProgram(), {"init", base, "--user", "jdoe"}, scratch.path()).status, 0);

  std::vector<std::unique_ptr<Writer>> writers;
  for (int w = 0; w < c.writers; ++w) writers.push_back(std::make_unique<Writer>(base, w, c.operations, c.onlyNew));
  {
    std::vector<std::thread> running;
    for (auto& w : writers) running.emplace_back([&w] { w->Run(); });
    for (auto& t : running) t.join();
  }

  Issues expected;
  std::set<std::string> reported, refused;
  std::size_t reportedCount = 0;
  for (const auto& w : writers) {
    // A lock held past the timeout is the only acceptable failure, and it
    // must have changed nothing (checked below).
    for (const std::string& failure : w->Failures())
      EXPECT_NE(failure.find("lock"), std::string::npos) << failure;
    for (const std::string& number : w->Reported()) reported.insert(number);
    reportedCount += w->Reported().size();
    refused.insert(w->Refused().begin(), w->Refused().end());
    for (const auto& [number, issue] : w->Mine()) expected[number] = issue;
  }
  EXPECT_EQ(reported.size(), reportedCount) << "a number was reported twice";
  if (c.onlyNew) {
    EXPECT_EQ(reportedCount, static_cast<std::size_t>(c.writers * c.operations));
  }

  const Issues listed = Listed(base, scratch.path());
  EXPECT_EQ(listed.size(), expected.size());
  for (const auto& [number, issue] : expected) {
    auto it = listed.find(number);
    if (it == listed.end()) {
      ADD_FAILURE() << "issue " << number << " (" << issue.subject << ") is missing";
      continue;
    }
    EXPECT_EQ(it->second.subject, issue.subject) << number;
    EXPECT_EQ(it->second.completed, issue.completed) << number;
  }
  for (const auto& [number, issue] : listed) {
    EXPECT_EQ(expected.count(number), 1u) << "issue " << number << " (" << issue.subject << ") should not be there";
    EXPECT_EQ(refused.count(issue.subject), 0u) << "a refused operation was stored: " << issue.subject;
  }
}

INSTANTIATE_TEST_SUITE_P(Processes, SeveralWriters,
                         ::testing::Values(Case{"TwoNewLoops", 2, 60, true}, Case{"TwoMixed", 2, 40, false},
                                           Case{"FourMixed", 4, 25, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Opens and takes the whole-file lock of each existing table, in sorted path order with duplicates
 * removed. Each handle goes into `held_`, so Release can unlock and close them in reverse. Each
 * open and each lock is first tried with a short timeout. On a lock error, onWait is told once,
 * the timeout is raised to the full limit and the step is retried. A further lock failure throws
 * TablesBusy; other engine errors throw CDBException. Any exception releases what was taken. A
 * hold that succeeds leaves the environment's timeout at the limit until Release restores the
 * saved one.
 */
#include "sync/table_hold.h"

#include <algorithm>

#include "store/codebase_rowset.h"
#include "store/db_exception.h"
#include "xbase/base/error.h"
#include "xbase/codebase/codebase.h"
#include "xbase/table/table.h"

namespace task_sync {
namespace {

// A lock held only for a moment (another user's single change) is waited
// for without a word; longer waits are announced.
constexpr int kQuietWaitMs = 500;

int Milliseconds(std::chrono::seconds s) {
  // The limit is clamped to the int range: 60 s gives 60000 ms, and a huge limit caps at
  // 2147483647.
  return static_cast<int>(std::min<long long>(std::chrono::milliseconds(s).count(), 0x7FFFFFFF));
}

[[noreturn]] void ThrowEngineError(CODE4* context, const std::string& what) {
  // The engine's own error text is preferred; `what` is used only when it is empty.
  const std::string text = context->errorText.empty() ? what : context->errorText;
  const int code = context->errorCode;
  // The context's error state is cleared before throwing, so later engine calls on it do not start
  // in error.
  error4set(context, 0);
  throw CDBException(std::string(CodeBaseRowset::kExceptionPrefix) + text, code);
}

}  // namespace

TablesBusy::TablesBusy(const std::string& table, std::chrono::seconds limit)
    : std::runtime_error("another user kept " + table + " for more than " + std::to_string(limit.count()) +
                         " s; nothing was changed"),
      table_(table),
      limit_(limit) {}

TableHold::TableHold(CODE4* context, std::vector<std::string> tables, const TableWait& wait)
    : context_(context), savedTimeout_(context->lockTimeout) {
  std::vector<std::string> found;
  for (const std::string& table : tables) {
    std::string path = xbase::FindFileIgnoringCase(table);
    if (!path.empty()) found.push_back(std::move(path));
  }
  // The sort gives every hold the same order of taking. Removing duplicates keeps one path from
  // being opened twice.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  const int limitMs = Milliseconds(wait.limit);
  try {
    for (const std::string& path : found) {
      // Opening waits too while another user changes the table (its header
      // is read under the header lock), and so does mending a change cut short.
      bool told = false;
      // The first call announces the wait and raises the timeout to the full limit. A call with
      // `told` already set throws TablesBusy instead.
      auto waitLonger = [&] {
        if (context_->errorCode != xbase::kErrLock) ThrowEngineError(context_, "cannot lock " + path);
        error4set(context_, 0);
        if (told) throw TablesBusy(path, wait.limit);
        if (wait.onWait) wait.onWait(path);
        told = true;
        context_->lockTimeout = limitMs;
      };
      // The quiet wait never exceeds the limit: a limit of 0 s gives 0 ms.
      context_->lockTimeout = std::min(kQuietWaitMs, limitMs);
      DATA4* table = d4open(context_, path.c_str());
      if (table == nullptr) {
        waitLonger();
        table = d4open(context_, path.c_str());
        if (table == nullptr) waitLonger();
      }
      // The handle is kept before locking, so a failed lock still leaves it to Release to close.
      held_.push_back(table);
      if (d4lock_file(table) == 0) continue;
      waitLonger();
      if (d4lock_file(table) == 0) continue;
      if (context_->errorCode != xbase::kErrLock) ThrowEngineError(context_, "cannot lock " + path);
      error4set(context_, 0);
      throw TablesBusy(path, wait.limit);
    }
  } catch (...) {
    // Unlocks and closes the tables taken so far and restores the timeout, then rethrows.
    Release();
    throw;
  }
  context_->lockTimeout = limitMs;
}

TableHold::~TableHold() { Release(); }

void TableHold::Release() {
  // Tables are let go in the reverse of the order they were taken.
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    d4unlock(*it);
    d4close(*it);
  }
  held_.clear();
  context_->lockTimeout = savedTimeout_;
}

}  // namespace task_sync

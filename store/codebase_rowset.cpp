/*
 * Keeps each thread's current database environment and runs a rowset's lifetime and settings. A
 * rowset joins the environment's rowset list before it opens its table and leaves it when
 * forgotten; a table it owns passes to another rowset sharing it rather than being closed. The
 * setters only record the new value and set kReopen.
 */
#include "store/codebase_rowset.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/date_time.h"
#include "store/engine_error_scope.h"
#include "store/codebase_rowset_parts.h"
#include "store/rowset_list.h"

namespace CodeBaseRowset {
namespace {

// thread_local, so each thread has its own current environment; it stays null until a
// ScopedCurrentEnvironment sets it.
thread_local CODE4* t_currentEnvironment = nullptr;

}  // namespace

CODE4* CurrentEnvironment() { return t_currentEnvironment; }

// The previous environment is saved and restored on destruction, so nested scopes unwind in order.
ScopedCurrentEnvironment::ScopedCurrentEnvironment(CODE4* environment) : previous_(t_currentEnvironment) {
  t_currentEnvironment = environment;
}
ScopedCurrentEnvironment::~ScopedCurrentEnvironment() { t_currentEnvironment = previous_; }

// --- Life ----------------------------------------------------------------------

Rowset::Rowset(const Context* context, std::string_view tableName, std::string_view tagName)
    : Rowset(context ? context->GetCodeBase() : CurrentEnvironment(), tableName, tagName) {}

Rowset::Rowset(CODE4* environment, std::string_view tableName, std::string_view tagName)
    : code_(environment), tableName_(tableName), tagName_(tagName),
      resolver_(std::make_unique<ExtraColumns>(*this)) {
  CRowsetList::Add(code_, this);
  // The destructor does not run when a constructor throws, so a failing Refresh must undo the list
  // entry and any opened table here before rethrowing.
  try {
    Refresh();
  } catch (...) {
    Forget();
    throw;
  }
}

Rowset::~Rowset() { Forget(); }

void Rowset::Forget() {
  if (iterator_) x4release(iterator_.get());
  iterator_.reset();
  if (ownsTable_ && table_) {
    // Another rowset that found this table by its alias still uses it: it
    // takes the table over and closes it in turn.
    Rowset* heir = nullptr;
    // The last other rowset in the list holding the same table becomes its owner, so the table
    // stays open for it.
    for (Rowset* other : CRowsetList::Of(code_)) {
      if (other != this && other->table_ == table_) heir = other;
    }
    if (heir != nullptr) {
      heir->ownsTable_ = true;
    } else {
      // A failure to close is this call's own; an error raised earlier by
      // other code stays for that code to find.
      const EngineErrorScope closing(code_);
      d4close(table_);
    }
  }
  table_ = nullptr;
  ownsTable_ = false;
  CRowsetList::Remove(code_, this);
}

// --- Settings --------------------------------------------------------------------

void Rowset::SetIndex(std::string_view tagName) {
  // Tag names compare without case, so a change of case alone does not mark the rowset for
  // reopening.
  if (EqualNoCase(tagName, tagName_)) return;
  tagName_ = tagName;
  options_ |= kReopen;
}

void Rowset::SetFilter(std::string_view expression) {
  if (expression == filter_) return;
  filter_ = expression;
  options_ |= kReopen;
}

bool Rowset::SetOptionA(bool on) {
  const bool was = (options_ & kOptionA) != 0;
  if (was != on) {
    // The cast is needed because ~kOptionA promotes to int; the previous setting is returned.
    options_ = static_cast<std::uint8_t>(on ? options_ | kOptionA : options_ & ~kOptionA);
    options_ |= kReopen;
  }
  return was;
}

bool Rowset::SetOptionB(bool on) {
  const bool was = (options_ & kOptionB) != 0;
  if (was != on) {
    options_ = static_cast<std::uint8_t>(on ? options_ | kOptionB : options_ & ~kOptionB);
    options_ |= kReopen;
  }
  return was;
}

// The position, list node and cached count are reset to -1 so nothing from the former walk is
// reused.
void Rowset::SetObjectGUIDList(const CObjectGUIDList& list) {
  guidList_ = list;
  guidMode_ = true;
  guidNode_ = -1;
  cachedCount_ = -1;
  position_ = -1;
}

}  // namespace CodeBaseRowset

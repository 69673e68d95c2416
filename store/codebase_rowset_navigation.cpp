// A rowset's position: moving, seeking, the identifier list and counting.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/date_time.h"
#include "store/engine_error_scope.h"
#include "store/codebase_rowset_parts.h"
#include "store/rowset_list.h"

namespace CodeBaseRowset {

// --- Position ---------------------------------------------------------------------

bool Rowset::IsEOF() {
  // Without a table the rowset counts as being both at its end and at its start.
  if (!table_) return true;
  ReadAccess access(*this);
  return d4eof(table_) != 0;
}

bool Rowset::IsBOF() {
  if (!table_) return true;
  ReadAccess access(*this);
  return d4bof(table_) != 0;
}

bool Rowset::IsDeleted() {
  if (!table_) return false;
  ReadAccess access(*this);
  // A cursor at end is never reported as deleted.
  return !d4eof(table_) && d4deleted(table_) != 0;
}

long Rowset::GetRecordNumber() {
  if (!table_) return -1;
  ReadAccess access(*this);
  return d4recno(table_);
}

// The cursor is restored before the handle is returned, but the caller's later calls happen
// outside the bracket.
DATA4* Rowset::TableAtCursor() {
  if (!table_) return nullptr;
  ReadAccess access(*this);
  return table_;
}

// Gives the stored text untrimmed, or the memo text for a memo field. Extra columns and unknown
// names give no value.
std::optional<std::string> Rowset::GetStoredText(std::string_view name) {
  if (!table_) return std::nullopt;
  ReadAccess access(*this);
  const CachedField field = fields_.Find(table_, name);
  if (!field.field) return std::nullopt;
  std::string text = field.type == 'M' ? std::string(f4memo_str(field.field)) : std::string(f4str(field.field));
  Check();
  return text;
}

std::unique_ptr<VirtualRowset::Bookmark> Rowset::GetBookmark() {
  // A rowset at end, or one without a table, is bookmarked as kEndOfTable, which SetBookmark turns
  // back into a move to the end.
  std::uint32_t record = VirtualRowset::kEndOfTable;
  if (table_) {
    ReadAccess access(*this);
    if (!d4eof(table_)) record = static_cast<std::uint32_t>(d4recno(table_));
  }
  return std::make_unique<Bookmark>(record);
}

bool Rowset::MoveToEOF() {
  if (!table_) return true;
  Access access(*this);
  d4go_eof(table_);
  Check();
  position_ = -1;
  return true;
}

bool Rowset::MoveFirst() {
  if (guidMode_) {
    guidNode_ = 0;
    return GoToListNode();
  }
  if (!table_) return true;
  Access access(*this);
  // Without an iterator the rowset shows nothing and stands at end.
  if (!iterator_) {
    d4go_eof(table_);
    return true;
  }
  CheckMove(x4top(iterator_.get()));
  // Position 0 is known only when the top is a record.
  position_ = d4eof(table_) ? -1 : 0;
  return true;
}

bool Rowset::MoveLast() {
  if (guidMode_) {
    guidNode_ = static_cast<long>(guidList_.size()) - 1;
    return GoToListNode();
  }
  if (!table_) return true;
  Access access(*this);
  if (!iterator_) {
    d4go_eof(table_);
    return true;
  }
  CheckMove(x4bottom(iterator_.get()));
  // The last record's ordinal is unknown without a count, so the position is forgotten.
  position_ = -1;
  return true;
}

bool Rowset::Move(long count, bool forward) {
  if (guidMode_) return MoveInList(forward ? count : -count);
  if (!table_) return true;
  Access access(*this);
  if (!iterator_) {
    d4go_eof(table_);
    return true;
  }
  const long steps = forward ? count : -count;
  const int rc = x4skip(iterator_.get(), steps);
  CheckMove(rc);
  // The ordinal is tracked only while it is known: at end it is forgotten, at start it is 0, and
  // otherwise it moves by the steps taken. From position 3, Move(2, false) leaves 1.
  if (rc == r4eof) {
    position_ = -1;
  } else if (rc == r4bof) {
    position_ = 0;
  } else if (position_ >= 0) {
    position_ += steps;
  }
  return true;
}

bool Rowset::SetAbsolutePosition(long n) {
  if (n < 0) return false;
  // With a known position the move is relative, so going from 3 to 10 skips 7; otherwise the move
  // starts from the first record. Landing at the end fails and leaves the position at -1.
  if (position_ >= 0 && !guidMode_) {
    Move(n - position_, true);
  } else {
    MoveFirst();
    if (n > 0) Move(n, true);
  }
  if (IsEOF()) return false;
  position_ = n;
  return true;
}

bool Rowset::MoveFrom(long offset, int origin) {
  // Origin 1 counts from the first record, 2 from the last, and any other value from the current
  // place. The offset is applied forward as a signed count.
  if (origin == 1) MoveFirst();
  if (origin == 2) MoveLast();
  if (offset != 0) Move(offset, true);
  return true;
}

bool Rowset::SetBookmark(const VirtualRowset::Bookmark& bookmark, int then) {
  const std::uint32_t record = VirtualRowset::BookmarkRecordNumber(bookmark);
  // Record 0 starts a new record, and numbers at or past kEndOfTable move to the end. Afterwards,
  // then == 1 steps forward, and -1 or -2 steps one back.
  if (record == 0) {
    AddNew();
  } else if (record >= VirtualRowset::kEndOfTable) {
    MoveToEOF();
  } else if (table_) {
    Access access(*this);
    CheckMove(d4go(table_, static_cast<long>(record)));
    position_ = -1;
  }
  if (then == 1) Move(1, true);
  if (then == -1 || then == -2) Move(1, false);
  return true;
}

bool Rowset::SeekKey(std::string_view key) {
  if (!table_) return false;
  Access access(*this);
  position_ = -1;
  if (!iterator_) return false;
  const int rc = x4seek(iterator_.get(), std::string(key).c_str());
  CheckMove(rc);
  // True only when the seek reports r4success.
  return rc == r4success;
}

long Rowset::Seek(std::string_view key, std::string_view tagName, bool exact) {
  cachedCount_ = -1;
  position_ = -1;
  if (!table_) return -1;
  Access access(*this);
  TAG4* tag = FindTag(tagName);
  if (!tag) return -1;
  TAG4* previous = d4tag_selected(table_);
  d4tag_select(table_, tag);
  const std::string text(key);
  // An exact seek, or one made without an iterator, goes straight to the table and may land on a
  // record the filter hides; otherwise the filter's seek is used.
  const int rc = (exact || !iterator_) ? d4seek(table_, text.c_str()) : x4seek(iterator_.get(), text.c_str());
  const long record = (rc == r4success) ? d4recno(table_) : -1;
  // The rowset's own tag is reselected before CheckMove may throw, so a failure does not leave the
  // temporary tag selected.
  d4tag_select(table_, previous);
  CheckMove(rc);
  return record;
}

// --- Object-identifier list -------------------------------------------------------

bool Rowset::MoveInList(long steps) {
  guidNode_ += steps;
  // A node whose identifier is not in the table is passed over in the same direction.
  return GoToListNode(steps < 0 ? -1 : 1);
}

bool Rowset::GoToListNode(int direction) {
  if (!table_) return true;
  Access access(*this);
  // Identifiers are sought as base64 text on the KXGUID tag; without that tag the rowset goes to
  // the end.
  TAG4* tag = FindTag("KXGUID");
  // Identifiers the table does not hold are passed over in the direction of travel.
  while (tag && guidNode_ >= 0 && guidNode_ < static_cast<long>(guidList_.size())) {
    TAG4* previous = d4tag_selected(table_);
    d4tag_select(table_, tag);
    const std::string text = platform::GUIDtoBase64A(guidList_[static_cast<std::size_t>(guidNode_)]);
    const int rc = d4seek(table_, text.c_str());
    d4tag_select(table_, previous);
    Check();
    if (rc == r4success) {
      position_ = -1;
      return true;
    }
    guidNode_ += direction;
  }
  // Running off either end of the list leaves the cursor at end of table.
  d4go_eof(table_);
  Check();
  position_ = -1;
  return true;
}

// --- Counting ------------------------------------------------------------------------

long Rowset::WalkCount() {
  if (!table_) return 0;
  Access access(*this);
  const auto state = d4save_state(table_);
  long count = 0;
  // In list mode the count is the number of identifiers found; the node and the cursor are put
  // back afterwards.
  if (guidMode_) {
    // The identifiers of the list that the table holds.
    const long node = guidNode_;
    for (MoveFirst(); !d4eof(table_); MoveInList(1)) ++count;
    guidNode_ = node;
    d4restore_state(table_, state);
    Check();
    cachedCount_ = count;
    position_ = -1;
    return count;
  }
  // Without an iterator the rowset shows no records, and nothing is cached.
  if (!iterator_) return 0;
  int rc = x4top(iterator_.get());
  while (rc == r4success && !d4eof(table_)) {
    ++count;
    rc = x4skip(iterator_.get(), 1);
  }
  // The cursor is put back before CheckMove may throw.
  d4restore_state(table_, state);
  CheckMove(rc);
  cachedCount_ = count;
  position_ = -1;
  return count;
}

long Rowset::CountRecords() { return WalkCount(); }

long Rowset::GetRecordCount() {
  if (!table_) return 0;
  if (options_ & kReopen) {
    Access access(*this);  // refreshes, which forgets the cached count
  }
  // A count cached by an earlier walk is reused until a write, seek or refresh clears it.
  if (cachedCount_ >= 0) return cachedCount_;
  return WalkCount();
}

}  // namespace CodeBaseRowset

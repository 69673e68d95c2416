#include "store/reference_number.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "host/main_frame.h"
#include "platform/ascii_case.h"
#include "platform/profile.h"
#include "store/issue_record.h"
#include "store/text_trim.h"
#include "xbase/base/error.h"
#include "xbase/codebase/codebase.h"
#include "xbase/codebase/codebase_scan.h"
#include "xbase/expr/expression.h"

namespace {

constexpr std::uint64_t kLargestDecimalNumber = 999999999999ULL;

using text::Trim;

std::string Upper(std::string_view s) { return platform::ToUpperAscii(s); }

bool EqualNoCase(std::string_view a, std::string_view b) { return platform::EqualsIgnoringAsciiCase(a, b); }

std::string Padded(std::string_view text, int width) {
  std::string out(text);
  if (static_cast<int>(out.size()) < width) out.append(static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

// The minimum width of generated numbers: the profile setting, defaulting to
// the version settings file's value, itself defaulting to 1.
int MinimumWidth() {
  const std::string fallback = platform::QVGetIniVerfile("Settings\\Issue", "IssuesPadding", "1");
  const int def = std::atoi(fallback.c_str());
  return std::max(1, platform::GetProfileInt("Settings\\Issue", "IssuesPadding", def > 0 ? def : 1));
}

// A filtered iterator that is always released and whose failure to start
// leaves no error in the environment. It skips deleted records unless
// `deletedToo` is set.
class Iterator {
 public:
  Iterator(DATA4* table, const std::string& filter, bool deletedToo = false) : table_(table) {
    ok_ = x4init_info(&x4_, table, filter.c_str(), deletedToo ? x4includeDeleted : x4skipDeleted) >= 0;
    if (!ok_) error4set(d4code(table), 0);
  }
  ~Iterator() { x4release(&x4_); }
  Iterator(const Iterator&) = delete;
  Iterator& operator=(const Iterator&) = delete;

  bool ok() const { return ok_; }
  X4FILTER* get() { return &x4_; }
  bool Seek(const std::string& key) {
    if (!ok_) return false;
    const int rc = x4seek(&x4_, key.c_str());
    if (d4code(table_)->errorCode < 0) error4set(d4code(table_), 0);
    return rc == r4success;
  }

 private:
  DATA4* table_;
  X4FILTER x4_;
  bool ok_ = false;
};

// Selects tag "T14" for the life of the object, then puts back the table's
// position, tag and any record being appended.
class TableStateGuard {
 public:
  explicit TableStateGuard(DATA4* table) : table_(table), state_(d4save_state(table)) {}
  ~TableStateGuard() {
    d4restore_state(table_, state_);
    if (d4code(table_)->errorCode < 0) error4set(d4code(table_), 0);
  }
  TableStateGuard(const TableStateGuard&) = delete;
  TableStateGuard& operator=(const TableStateGuard&) = delete;

 private:
  DATA4* table_;
  std::shared_ptr<DATA4STATE> state_;
};

// The number part of a stored reference number: every character that is not
// a decimal digit counts as 0 ("7A" reads as 70). Nullopt when too large.
std::optional<std::uint64_t> NumberPart(std::string_view digits) {
  std::string text(digits);
  for (char& c : text) {
    if (c < '0' || c > '9') c = '0';
  }
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string FormatNumber(std::uint64_t n) {
  char buffer[32];
  if (n > kLargestDecimalNumber) {
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(n));
  } else {
    std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(n));
  }
  return buffer;
}

}  // namespace

std::string NormaliseReferenceNumber(std::string_view number) { return Upper(Trim(number)); }

bool HasForbiddenReferenceCharacter(std::string_view number) {
  return number.find_first_of("'\"?*~|") != std::string_view::npos;
}

bool ReferenceNumberExists(DATA4* table, std::string_view number) {
  const int width = GetIssueFieldWidth(table, "id");
  if (width <= 0) return false;
  TAG4* tag = d4tag(table, "T14");
  if (!tag) {
    error4set(d4code(table), 0);
    return false;
  }
  TableStateGuard guard(table);
  d4tag_select(table, tag);
  Iterator all(table, "");
  return all.Seek(Padded(NormaliseReferenceNumber(number), width));
}

IssueNumberLookup FindIssueByNumber(DATA4* table, std::string_view number) {
  IssueNumberLookup found;
  const int width = table ? GetIssueFieldWidth(table, "id") : 0;
  const std::string key = NormaliseReferenceNumber(number);
  if (width <= 0 || key.empty() || static_cast<int>(key.size()) > width) return found;
  TAG4* tag = d4tag(table, "T14");
  if (!tag) return found;
  const auto state = d4save_state(table);
  d4tag_select(table, tag);
  const std::string padded = Padded(key, width);
  {
    X4FILTER live;
    if (x4init_info(&live, table, "", x4skipDeleted) >= 0 && x4seek(&live, padded.c_str()) == r4success)
      found.record = d4recno(table);
    x4release(&live);
  }
  if (found.record == 0 && d4code(table)->errorCode >= 0) {
    X4FILTER any;
    if (x4init_info(&any, table, "", x4includeDeleted) >= 0 && x4seek(&any, padded.c_str()) == r4success)
      found.deleted = true;
    x4release(&any);
  }
  // The caller's error (if any) is the one to report: the restore adds none.
  const int code = d4code(table)->errorCode;
  const std::string text = d4code(table)->errorText;
  d4restore_state(table, state);
  if (code < 0) {
    d4code(table)->errorCode = code;
    d4code(table)->errorText = text;
  }
  return found;
}

std::string MissingIssueText(const IssueNumberLookup& lookup, std::string_view number) {
  const std::string shown(Trim(number));
  return lookup.deleted ? "issue " + shown + " is deleted" : "no issue numbered " + shown;
}

std::string ValidateReferenceNumber(DATA4* table, std::string_view number, bool emptyAllowed,
                                    std::string_view unchangedFrom) {
  const std::string normal = NormaliseReferenceNumber(number);
  if (normal.empty()) return emptyAllowed ? "" : kReferenceNumberEmptyMessage;
  if (HasForbiddenReferenceCharacter(normal)) return kReferenceNumberCharactersMessage;
  if (table && !EqualNoCase(normal, Trim(unchangedFrom)) && ReferenceNumberExists(table, normal)) {
    return kReferenceNumberDuplicateMessage;
  }
  return {};
}

namespace {

// The largest number in use under a prefix, with what proves it still true.
struct LargestNumber {
  xbase::TableMark mark;
  std::uint64_t largest = 0;
};

// Takes the number of an issue whose id is `id` (as stored) into `largest`
// when it lies under `prefix`; `raw` also asks that the stored id begin with
// the prefix (the filter's test).
void CountNumber(std::string_view stored, const std::string& prefix, bool raw, std::uint64_t& largest) {
  if (raw && Upper(stored).compare(0, prefix.size(), prefix) != 0) return;
  std::string id = NormaliseReferenceNumber(stored);
  if (!prefix.empty()) {
    if (id.compare(0, prefix.size(), prefix) != 0) return;
    id = std::string(Trim(std::string_view(id).substr(prefix.size())));
  }
  if (auto value = NumberPart(id)) largest = std::max(largest, *value);
}

// Whether every byte is printable ASCII (0x20 to 0x7E), eight at a time: a
// byte is when its high bit is clear, adding 0x60 sets it and adding 1 does
// not (no carry crosses a byte while every high bit is clear).
bool PrintableAscii(std::string_view s) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t v;
    std::memcpy(&v, s.data() + i, sizeof v);
    if ((v & kHigh) != 0 || ((v + 0x6060606060606060ull) & kHigh) != kHigh ||
        ((v + 0x0101010101010101ull) & kHigh) != 0) {
      return false;
    }
  }
  for (; i < s.size(); ++i) {
    if (s[i] < 0x20 || s[i] > 0x7E) return false;
  }
  return true;
}

// Trim() for printable ASCII, where the only blank is the space: the pad
// behind a key is passed over eight bytes at a time.
std::string_view TrimSpaces(std::string_view s) {
  static_assert(std::endian::native == std::endian::little, "the last byte of a word is its high byte");
  constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
  while (s.size() >= 8) {
    std::uint64_t v;
    std::memcpy(&v, s.data() + s.size() - 8, sizeof v);
    const std::uint64_t diff = v ^ kSpaces;
    if (diff != 0) {
      s.remove_suffix(static_cast<std::size_t>(std::countl_zero(diff) / 8));
      break;
    }
    s.remove_suffix(8);
  }
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// CountNumber for an id of printable ASCII, without copying it: the same
// trimming, prefix tests and reading of the digits (every other character
// counts as 0; a number too large for 64 bits is not counted).
void CountPlainNumber(std::string_view stored, std::string_view prefix, bool raw, std::uint64_t& largest) {
  auto startsWithUpper = [&](std::string_view text) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
      if (c != prefix[i]) return false;
    }
    return true;
  };
  if (raw && !startsWithUpper(stored)) return;
  std::string_view id = TrimSpaces(stored);
  if (!prefix.empty()) {
    if (!startsWithUpper(id)) return;
    id = TrimSpaces(id.substr(prefix.size()));
  }
  // Every character counts as one digit, so an id of n characters stands
  // for less than 10^n: when the largest so far reaches 10^n - 1 it cannot
  // change, and the digits need no reading.
  static constexpr std::uint64_t kPowers[] = {1ull,
                                              10ull,
                                              100ull,
                                              1000ull,
                                              10000ull,
                                              100000ull,
                                              1000000ull,
                                              10000000ull,
                                              100000000ull,
                                              1000000000ull,
                                              10000000000ull,
                                              100000000000ull,
                                              1000000000000ull,
                                              10000000000000ull,
                                              100000000000000ull,
                                              1000000000000000ull,
                                              10000000000000000ull,
                                              100000000000000000ull,
                                              1000000000000000000ull,
                                              10000000000000000000ull};
  if (id.size() < std::size(kPowers) && largest >= kPowers[id.size()] - 1) return;
  std::uint64_t value = 0;
  for (char c : id) {
    const std::uint64_t digit = c >= '0' && c <= '9' ? static_cast<std::uint64_t>(c - '0') : 0;
    if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, digit, &value)) return;
  }
  largest = std::max(largest, value);
}

}  // namespace

std::string GetNextIssueNumber(DATA4* table, const IssueTaskContext* tasks) {
  if (!table) return {};
  const int idWidth = GetIssueFieldWidth(table, "id");
  if (idWidth <= 0) return {};
  std::string prefix;
  if (host::CProcessDockFrame* frame = host::GetHostFrame()) {
    prefix = NormaliseReferenceNumber(frame->GetIssueNumberPrefix());
  }
  if (!prefix.empty()) prefix += "-";
  const int minimumWidth = MinimumWidth();

  TableStateGuard guard(table);
  // One read lock for the whole search; without it every record read and
  // every seek would take and let go of its own.
  xbase::ReadBatch read(table);
  const bool held = d4code(table)->errorCode >= 0;
  if (!held) error4set(d4code(table), 0);
  TAG4* tag = d4tag(table, "T14");
  if (!tag) error4set(d4code(table), 0);

  // The prefix comes from the host: it is quoted as a constant so that no
  // prefix can change what the filter means. One that cannot be quoted is
  // matched below without a filter.
  std::string filter;
  if (!prefix.empty()) {
    try {
      filter = "upper(id)=" + xbase::QuoteString(prefix);
    } catch (const xbase::Error&) {
      filter.clear();
    }
  }
  // Deleted issues keep their numbers: they are counted and passed over like
  // live ones, so that no number is ever given out twice.
  Iterator scan(table, filter, true);
  Iterator all(table, "", true);
  Iterator& underPrefix = scan.ok() ? scan : all;
  const bool rawPrefix = scan.ok() && !filter.empty();

  // Without the tag, numbers in use are collected for the candidate check.
  std::unordered_set<std::string> used;
  std::uint64_t largest = 0;
  FIELD4* idField = d4field(table, "id");
  // The largest number is the same in any order: the records are read in
  // their own order, in long runs. In a long-running process the largest
  // found is kept with the table and taken up again while the table's mark
  // shows that only appends came since (they are read, and their numbers
  // counted).
  std::shared_ptr<LargestNumber> known;
  if (tag && held) {
    auto& slot = xbase::DerivedValue(table, "largest issue number under " + prefix);
    if (!slot) slot = std::make_shared<LargestNumber>();
    known = std::static_pointer_cast<LargestNumber>(slot);
  }
  const xbase::TableMark now = xbase::MarkOf(table);
  d4tag_select(table, nullptr);
  if (known && known->mark.rewrites == now.rewrites && known->mark.records != 0 &&
      known->mark.records <= now.records) {
    largest = known->largest;
    for (long r = static_cast<long>(known->mark.records) + 1; r <= static_cast<long>(now.records); ++r) {
      if (d4go(table, r) != r4success) break;
      CountNumber(f4str(idField), prefix, rawPrefix, largest);
    }
  } else {
    // The numbers are the keys of "T14" when its keys are the ids of every
    // record: read from the index, a fraction of the table's bytes. Ids of
    // other characters than printable ASCII are left to the walk, which reads
    // them as the records and the prefix filter give them.
    bool fromKeys = false;
    if (tag) {
      bool plain = true;
      std::uint64_t fromTag = 0;
      const int scanned = xbase::ScanFieldThroughTag(tag, idField, [&](std::string_view bytes, long) {
        if (!plain) return;
        plain = PrintableAscii(bytes);
        if (plain) CountPlainNumber(bytes, prefix, rawPrefix, fromTag);
      });
      if (scanned < 0) {
        // A damaged tag proves nothing, and seeks in it neither: the walk
        // collects the numbers in use.
        error4set(d4code(table), 0);
        tag = nullptr;
        known.reset();
      }
      fromKeys = scanned > 0 && plain;
      if (fromKeys) largest = fromTag;
    }
    if (!fromKeys) {
      X4FILTER* walk = tag ? underPrefix.get() : all.get();
      for (int rc = x4top(walk); rc == r4success && !d4eof(table); rc = x4skip(walk, 1)) {
        const std::string stored = f4str(idField);
        if (!tag) used.insert(NormaliseReferenceNumber(stored));
        CountNumber(stored, prefix, false, largest);
      }
    }
  }
  const bool failed = d4code(table)->errorCode < 0;
  if (failed) error4set(d4code(table), 0);
  if (known) {
    if (failed) {
      known->mark = {};
    } else {
      known->mark = now;
      known->largest = largest;
    }
  }
  d4tag_select(table, tag);

  std::vector<std::string> open;
  if (tasks) {
    for (const auto& number : tasks->GetOpenIssueNumbers()) open.push_back(NormaliseReferenceNumber(number));
  }

  for (std::uint64_t n = largest + 1; n != 0; ++n) {
    std::string number = FormatNumber(n);
    if (static_cast<int>(number.size()) < minimumWidth) {
      number.insert(0, static_cast<std::size_t>(minimumWidth) - number.size(), '0');
    }
    std::string head = prefix;
    bool shortened = false;
    if (!head.empty() && head.size() + number.size() > static_cast<std::size_t>(idWidth)) {
      const std::size_t room = number.size() < static_cast<std::size_t>(idWidth) ? idWidth - number.size() : 0;
      head.resize(room);
      shortened = true;
    }
    const std::string candidate(Trim(head + number));
    if (std::find(open.begin(), open.end(), candidate) != open.end()) continue;
    if (static_cast<int>(candidate.size()) > idWidth) return {};
    bool taken = false;
    if (!tag) {
      taken = used.count(candidate) != 0;
    } else {
      // A shortened prefix lies outside the prefix filter: such a candidate is
      // sought among all records.
      Iterator& seeker = (shortened || prefix.empty()) ? all : underPrefix;
      taken = seeker.Seek(Padded(candidate, idWidth));
    }
    if (!taken) return candidate;
  }
  return {};
}

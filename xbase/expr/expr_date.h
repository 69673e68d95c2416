#pragma once
// Dates of the expression language: Julian day numbers (0 is the blank
// date), their text forms, and today's date.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace xbase::expr {

// "CCYYMMDD"; eight blanks for the blank date.
std::string DateToDtos(std::int64_t julian);
// "MM/DD/YY"; "  /  /  " for the blank date.
std::string DateToDtoc(std::int64_t julian);
// Reads "MM/DD/YY" or "MM/DD/YYYY" ('/', '-' or '.' between the parts;
// leading and trailing blanks ignored). A two-digit year 00-49 is 20YY,
// 50-99 is 19YY. Anything else, or a day that does not exist, gives 0.
std::int64_t DateFromCtod(std::string_view text);
// Reads "CCYYMMDD" (leading and trailing blanks ignored); 0 when invalid.
std::int64_t DateFromStod(std::string_view text);

// Today in local time, from the system clock unless a test has set it.
std::int64_t Today();

// Replaces the clock that DATE() reads for as long as it lives, so that a
// test can fix "today". Not for concurrent use.
class ScopedToday {
 public:
  explicit ScopedToday(std::int64_t julian);
  ~ScopedToday();
  ScopedToday(const ScopedToday&) = delete;
  ScopedToday& operator=(const ScopedToday&) = delete;

 private:
  std::int64_t previous_;
};

}  // namespace xbase::expr

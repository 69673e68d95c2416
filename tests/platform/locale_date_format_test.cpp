/*
 * Checks that date and time formatting follows the calling thread's locale. A small scoped helper
 * sets that locale, and the short, long and time forms and explicit strftime-style formats are
 * compared against fixed text.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>

#include "platform/date_time.h"

namespace platform {
namespace {

// Runs the test thread in one named locale.
class ScopedThreadLocale {
 public:
  // newlocale builds a fresh locale object. When the name is not installed it yields null, and the
  // thread keeps the locale it had.
  explicit ScopedThreadLocale(const char* name) : loc_(newlocale(LC_ALL_MASK, name, nullptr)) {
    if (loc_) old_ = uselocale(loc_);
  }
  ~ScopedThreadLocale() {
    if (loc_) {
      // The previous locale is put back before the object is freed, since a locale still in use by
      // a thread must not be freed.
      uselocale(old_);
      freelocale(loc_);
    }
  }
  bool ok() const { return loc_ != nullptr; }

 private:
  locale_t loc_;
  locale_t old_ = nullptr;
};

TEST(LocaleDateFormat, UsEnglishForms) {
  ScopedThreadLocale loc("en_US.UTF-8");
  ASSERT_TRUE(loc.ok()) << "locale en_US.UTF-8 is not installed";
  const double v = OleFromYmdHms(2026, 12, 1, 9, 5, 7);
  EXPECT_EQ(KXGetShortDatePrefFormat(), "%m/%d/%Y");
  EXPECT_EQ(KXGetShortDatePicture(), "MM/DD/YYYY");
  EXPECT_EQ(FormatLocaleShortDate(v), "12/01/2026");
  EXPECT_EQ(FormatLocaleLongDate(v), "Tuesday, December 1, 2026");
  EXPECT_EQ(FormatLocaleTime(v), "09:05:07 AM");
  // With 0 in place of a format string, the short date and the time are joined by one space.
  EXPECT_EQ(KXFormatDateTime(v, 0), "12/01/2026 09:05:07 AM");
  // %j is the day of the year. 2026 is not a leap year, so January to November hold 334 days and 1
  // December is day 335.
  EXPECT_EQ(KXFormatDateTime(v, std::string("%Y/%j %a")), "2026/335 Tue");
  // Zero and negative values count as no date and format as empty text.
  for (double none : {0.0, -1.0}) {
    EXPECT_EQ(FormatLocaleShortDate(none), "");
    EXPECT_EQ(KXFormatDateTime(none, 0), "");
  }
  EXPECT_EQ(KXFormatDateTime(v, std::string()), "");
}

TEST(LocaleDateFormat, CLocaleUsesItsOwnShortDate) {
  ScopedThreadLocale loc("C.UTF-8");
  ASSERT_TRUE(loc.ok());
  // The C locale writes dates month first with a two-digit year.
  EXPECT_EQ(KXGetShortDatePicture(), "MM/DD/YY");
  EXPECT_EQ(FormatLocaleShortDate(OleFromYmdHms(2026, 12, 1)), "12/01/26");
}

}  // namespace
}  // namespace platform

// The host's strftime date and time formats as Qt display formats: a date
// shown through either reads the same.
#include <QDateTime>

#include <gtest/gtest.h>

#include "grid/ui/date_formats.h"
#include "platform/date_time.h"

TEST(DateFormats, StrftimeFormatsBecomeQtFormatsThatWriteTheSameText) {
  const struct {
    const char* strftime;
    const char* qt;
  } cases[] = {
      {"%m/%d/%Y", "MM/dd/yyyy"},    {"%m/%d/%y", "MM/dd/yy"},     {"%d/%m/%Y", "dd/MM/yyyy"},
      {"%d.%m.%Y", "dd.MM.yyyy"},    {"%Y-%m-%d", "yyyy-MM-dd"},   {"%F", "yyyy-MM-dd"},
      {"%D", "MM/dd/yy"},            {"%-d/%-m/%Y", "d/M/yyyy"},   {"%e %b %Y", "d MMM yyyy"},
      {"%d de %B", "dd' de 'MMMM"},  {"%H:%M:%S", "HH:mm:ss"},     {"%I:%M:%S %p", "hh:mm:ss AP"},
      {"%r", "hh:mm:ss AP"},         {"%T", "HH:mm:ss"},           {"100%%", "100%"},
  };
  const double ole = platform::OleFromYmdHms(2026, 3, 4, 9, 5, 7);
  const QDateTime when(QDate(2026, 3, 4), QTime(9, 5, 7));
  for (const auto& c : cases) {
    const QString qt = grid::ui::QtDateTimeFormat(c.strftime);
    EXPECT_EQ(qt.toStdString(), c.qt) << c.strftime;
    // Numeric forms write the same text both ways (names depend on the locales).
    if (!qt.contains("MMM") && !qt.contains("AP"))
      EXPECT_EQ(when.toString(qt).toStdString(), platform::KXFormatDateTime(ole, std::string(c.strftime))) << c.strftime;
  }
  EXPECT_FALSE(grid::ui::ShortDateDisplayFormat().isEmpty());
  EXPECT_EQ(QDate(2026, 3, 4).toString(grid::ui::ShortDateDisplayFormat()).toStdString(),
            platform::KXFormatDateTime(ole, 2));
}

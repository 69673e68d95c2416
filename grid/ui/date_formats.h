#pragma once
// The host's date and time formats (the user's locale, as the platform gives
// them in strftime form) as Qt display formats, so that every date box and
// date picker shows a date the way the grids and texts write it.

#include <QString>
#include <string>

namespace grid::ui {

// An strftime format as a Qt date-time display format ("%m/%d/%Y" gives
// "MM/dd/yyyy"). Letters outside the fields are quoted; conversions that
// have no Qt field are left out.
QString QtDateTimeFormat(const std::string& strftimeFormat);

// The locale's short date, its time, and the two together as the grids show
// a date and time (date, a blank, time).
QString ShortDateDisplayFormat();
QString TimeDisplayFormat();
QString ShortDateTimeDisplayFormat();

}  // namespace grid::ui

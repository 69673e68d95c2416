#pragma once
// The plain text of an issue, as the e-mail body of Send As Email holds it:
// lines ending in "\r\n", a heading with the client file and its year end
// between separator lines of eighteen hyphens, then one "Label: value" line
// per column of the grid whose value text is not empty, then a separator.

#include <optional>
#include <string>
#include <string_view>

#include "window/current_issue_row.h"

inline constexpr std::string_view kIssueTextSeparator = "------------------\r\n";
inline constexpr std::string_view kInvalidDateTimeText = "Invalid DateTime";

// The text of the Year End line for the host's year end: "" when there is
// none; kInvalidDateTimeText when the day count is not a valid date;
// otherwise the date in the user's locale (its short date form, with the
// time when the day count has one).
std::string YearEndText(std::optional<double> yearEnd);

// The issue text of `row`. The heading holds `clientName` and the host
// frame's year end (an empty Year End when the main window is not the host
// frame). Rich-text descriptions and resolutions appear as plain text; codes
// as their names; users as their full names; date-times in the user's
// regional form (stamps converted to local time, with the time); logicals as
// "TRUE"/"False", and only when the value is a logical.
std::string GetIssueText(const CurrentIssueRow& row, std::string_view clientName);

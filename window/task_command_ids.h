#pragma once
// The command ids of the issue grids, their menus and the Issues window.

namespace task_commands {

inline constexpr unsigned kNewIssue = 57503;
inline constexpr unsigned kNewIssueAlt = 57155;
inline constexpr unsigned kEditIssue = 57730;
inline constexpr unsigned kDeleteIssue = 57156;
inline constexpr unsigned kDrillDown = 57712;
inline constexpr unsigned kSendAsEmail = 57230;
inline constexpr unsigned kComplete = 32847;
inline constexpr unsigned kClear = 32848;
inline constexpr unsigned kSetFilter = 32787;
inline constexpr unsigned kSetGrouping = 32826;
inline constexpr unsigned kSetSort = 32828;
inline constexpr unsigned kSetColumns = 32829;
inline constexpr unsigned kFind = 32800;
inline constexpr unsigned kGridFind = 57717;
inline constexpr unsigned kRefresh = 59035;
inline constexpr unsigned kNewView = 32852;
inline constexpr unsigned kEditView = 32850;
inline constexpr unsigned kCopyView = 32851;
inline constexpr unsigned kDeleteView = 32849;
inline constexpr unsigned kHideView = 32853;
inline constexpr unsigned kShowViewFirst = 37000;
inline constexpr unsigned kShowViewLast = 38999;
inline constexpr unsigned kCustomizeViews = 57704;
inline constexpr unsigned kCustomizeTypes = 57711;
inline constexpr unsigned kAlternateColor = 32825;
inline constexpr unsigned kReservedFirst = 32782;
inline constexpr unsigned kReservedLast = 32783;
// Grid commands with their own update rules.
inline constexpr unsigned kCut = 57635;
inline constexpr unsigned kPaste = 57637;
inline constexpr unsigned kClearCell = 57632;
inline constexpr unsigned kInsertCommentary = 57747;

// Show Columns: the field each command id toggles; empty for other ids.
const char* ShowColumnField(unsigned id);

}  // namespace task_commands

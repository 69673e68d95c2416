#pragma once
// Control ids, commands, captions and messages of the Issues window.

#include <array>
#include <string_view>

namespace task_manager_text {

// Controls of the window (template 30009).
inline constexpr int kTabControl = 1438;
inline constexpr int kNewViewButton = 1102;
inline constexpr int kCustomizeViewsButton = 1103;
inline constexpr int kDefaultViewsButton = 1104;
inline constexpr int kPanelText = 1105;
inline constexpr int kShowViewButton = 1106;

inline constexpr std::string_view kNewViewCaption = "New View...";
inline constexpr std::string_view kShowViewCaption = "Show View";
inline constexpr std::string_view kCustomizeViewsCaption = "Customize Views...";
inline constexpr std::string_view kDefaultViewsCaption = "Default Views";
inline constexpr std::string_view kPanelTextCaption =
    "There are no visible Issue views. To display issues, define one or more views by using the commands "
    "below.";

// Commands of the window and its menus.
inline constexpr int kCustomizeViewsCommand = 57704;
inline constexpr int kCustomizeTypesCommand = 57711;
inline constexpr int kNewViewCommand = 32852;
inline constexpr int kSetAlternateColorCommand = 32825;
inline constexpr int kShowViewMenuItem = 32855;
inline constexpr std::string_view kShowViewMenuCaption = "&Show View";

// Context menus: on a tab, and elsewhere in the window.
inline constexpr int kTabMenu = 30025;
inline constexpr int kWindowMenu = 30024;

// The setting-change text that says another user signed in.
inline constexpr std::string_view kIdentityChange = "IdentityChange";

// Show View commands: the first hidden view, and one past the last command.
inline constexpr int kShowViewFirstCommand = 37000;
inline constexpr int kShowViewEndCommand = 39000;

// Questions and messages of the view operations.
inline constexpr std::string_view kRestoreDefaultsQuestion = "Are you sure you wish to restore the defaults?";
inline constexpr std::string_view kDeleteViewQuestion = "Are you sure you want to delete the view '%s'?";
inline constexpr std::string_view kDeleteSharedViewQuestion = "Are you sure you want to delete the shared view '%s'?";
inline constexpr std::string_view kViewsNotStoredMessage =
    "The views could not be saved: Papyrel did not accept the changed views.";

// The alternate row colour: its profile value, white when unset, and the
// custom colours the colour dialog offers (0x00BBGGRR).
inline constexpr std::string_view kIssueSettingsSection = "Settings\\Issue";
inline constexpr std::string_view kAltColorKey = "AltColor";
inline constexpr unsigned long kWhite = 0xFFFFFF;
inline constexpr std::array<unsigned long, 16> kCustomColors = {
    0xCDCDFF, 0xE8CDFF, 0xFFCDFA, 0xFFCDE2, 0xFFCDCD, 0xFFE9CD, 0xFFFACD, 0xE3FFCD,
    0xCDFFCD, 0xCDFFE6, 0xCDFFFF, 0xCDE4FF, 0xF5F5F5, 0xF7ECE5, 0xB4FFFF, 0xDFFFDF};

}  // namespace task_manager_text

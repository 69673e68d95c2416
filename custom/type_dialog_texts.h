#pragma once
// Control ids, captions and messages of the two issue type dialogs: the
// Issue Types list (CKXTaskTypes) and the type editor (CKXTaskTypeEdit).

#include <string_view>

namespace type_dialog {

// --- The Issue Types list ----------------------------------------------------
inline constexpr std::string_view kTypesTitle = "Issue Types";
inline constexpr int kTypeList = 1020;
inline constexpr std::string_view kIdColumn = "Id";
inline constexpr int kIdColumnWidth = 34;
inline constexpr std::string_view kTypeColumn = "Type";
inline constexpr int kTypeColumnWidth = 165;
inline constexpr int kAddButton = 1284;
inline constexpr int kEditButton = 1285;
inline constexpr int kDeleteButton = 1283;
inline constexpr int kDefaultsButton = 1287;
inline constexpr std::string_view kAddCaption = "&Add...";
inline constexpr std::string_view kEditCaption = "&Edit...";
inline constexpr std::string_view kDeleteCaption = "&Delete";
inline constexpr std::string_view kDefaultsCaption = "De&faults";
// The list's context menu and its commands (the same handlers as the buttons).
inline constexpr int kContextMenu = 1013;
inline constexpr int kAddCommand = 57503;
inline constexpr int kEditCommand = 32790;
inline constexpr int kDeleteCommand = 57156;
inline constexpr int kDefaultsCommand = 32823;
inline constexpr std::string_view kDefaultsMenuCaption = "D&efaults";
// The right to change the catalogue when the user list is secured.
inline constexpr int kCustomizeTypesRight = 102;

inline constexpr std::string_view kNoneTypeNotDeletable = "None type cannot be deleted";
inline constexpr std::string_view kDeleteQuestion = "Are you sure you want to delete the item?";
inline constexpr std::string_view kRestoreDefaultsQuestion = "Are you sure you wish to restore the defaults?";
// When the issue table cannot be walked, nobody can tell whether the type is
// in use; it stays.
inline constexpr std::string_view kTypeUseUnknownMessage =
    "The type was not deleted: the issues could not be checked for it.";
inline constexpr std::string_view kTypesNotStoredMessage =
    "The issue types could not be saved: Papyrel did not accept the changed types.";

// --- The type editor ---------------------------------------------------------
inline constexpr std::string_view kEditTitle = "Edit Type";
inline constexpr std::string_view kAddTitle = "Add Type";
inline constexpr int kIdEdit = 1385;
inline constexpr int kIdMaxLength = 2;
inline constexpr int kNameEdit = 304;
inline constexpr int kRollForwardCheck = 1025;
inline constexpr int kAllowRollForwardCheck = 1026;
inline constexpr int kRetainCheck = 1027;
inline constexpr int kAllowRetainCheck = 1028;
inline constexpr int kReviewNoteCheck = 1029;
inline constexpr int kLayoutButton = 1113;
inline constexpr int kOkButton = 1;
inline constexpr std::string_view kIdLabel = "Id:";
inline constexpr std::string_view kNameLabel = "Type:";
inline constexpr std::string_view kRollForwardCaption = "Roll Forward";
inline constexpr std::string_view kAllowOverwriteCaption = "Allow Overwrite";
inline constexpr std::string_view kRetainCaption = "Retain on Cleanup";
inline constexpr std::string_view kReviewNoteCaption = "Used as Review Note";
inline constexpr std::string_view kLayoutCaption = "&Layout...";

inline constexpr std::string_view kIdAndNameRequired = "You must supply an id and a type.";
// An id the issue table's `type` field cannot hold (a typed one is cut by the
// Id box; this answers the command line).
inline constexpr std::string_view kIdTooLong = "The id can be at most 2 characters long.";
inline constexpr std::string_view kDuplicateId = "A type with that id already exists.";
inline constexpr std::string_view kRenameOntoExistingQuestion =
    "You have renamed this type to an existing type. Do you want this to overwrite the existing view?";

}  // namespace type_dialog

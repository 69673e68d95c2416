#pragma once
// The issue editor's template, control ids, captions, limits and messages,
// in one place for the model (task_edit.h), its Qt view (ui/) and the tests.

#include <array>
#include <cstddef>

#include "store/issue_codes.h"

namespace task_edit {

inline constexpr int kTemplateId = 30031;
inline constexpr const char* kDialogTitle = "Edit Issue";
// Name under which the window placement is kept ("Windows\" + name).
inline constexpr const char* kPlacementName = "Issues";

// --- Buttons -----------------------------------------------------------------
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int kHelp = 998;

// --- Toolbar -----------------------------------------------------------------
inline constexpr int kNumberLabel = 1122;
inline constexpr int kNumber = 1398;
inline constexpr int kCleared = 1030;
inline constexpr int kDetails = 1126;
inline constexpr int kFirstIssue = 1129;
inline constexpr int kPreviousIssue = 1130;
inline constexpr int kNextIssue = 1131;
inline constexpr int kLastIssue = 1132;

// --- Always shown ------------------------------------------------------------
inline constexpr int kSubjectLabel = 1386;
inline constexpr int kSubject = 1387;
inline constexpr int kTypeLabel = 1389;
inline constexpr int kType = 304;
inline constexpr int kAssignedLabel = 1390;
inline constexpr int kAssignedGrouped = 1383;
inline constexpr int kAssignedPlain = 1399;
inline constexpr int kShowOnAllDocuments = 1028;

// --- Sections ------------------------------------------------------------------
inline constexpr int kRetainOnCleanup = 1027;
inline constexpr int kRollForward = 1025;
inline constexpr int kPriorityLabel = 1049;
inline constexpr int kPriority = 1384;
inline constexpr int kDocumentLabel = 1116;
inline constexpr int kDocument = 1026;
inline constexpr int kDescriptionLabel = 1114;
inline constexpr int kDescription = 1335;
inline constexpr int kResolutionLabel = 1115;
inline constexpr int kResolution = 1388;
inline constexpr int kStatusIcon = 1043;
inline constexpr int kStatusLabel = 1052;
inline constexpr int kStatus = 305;
inline constexpr int kPercentLabel = 1053;
inline constexpr int kPercent = 1003;
inline constexpr int kPercentSpin = 1005;
inline constexpr int kCalendarIcon = 1042;
inline constexpr int kStartLabel = 1045;
inline constexpr int kStart = 1377;
inline constexpr int kDueLabel = 1044;
inline constexpr int kDue = 1378;
inline constexpr int kReminderIcon = 1047;
inline constexpr int kReminderLabel = 1050;
inline constexpr int kReminder = 1379;
inline constexpr int kTimeLabel = 1051;
inline constexpr int kTime = 1385;

// --- Captions ----------------------------------------------------------------
inline constexpr const char* kNumberCaption = "Number:";
inline constexpr const char* kClearedCaption = "Cleared";
inline constexpr const char* kSubjectCaption = "Subject:";
inline constexpr const char* kTypeCaption = "Type:";
inline constexpr const char* kRetainCaption = "Retain on Cleanup";
inline constexpr const char* kRollForwardCaption = "Roll Forward";
inline constexpr const char* kAssignedCaption = "Assigned to:";
inline constexpr const char* kPriorityCaption = "Priority:";
inline constexpr const char* kDocumentCaption = "Document:";
inline constexpr const char* kDescriptionCaption = "Description";
inline constexpr const char* kResolutionCaption = "Resolution";
inline constexpr const char* kStatusCaption = "Status:";
inline constexpr const char* kPercentCaption = "% Complete:";
inline constexpr const char* kStartCaption = "Start on:";
inline constexpr const char* kDueCaption = "Due on:";
inline constexpr const char* kReminderCaption = "Reminder:";
inline constexpr const char* kTimeCaption = "Time:";
inline constexpr const char* kShowOnAllCaption = "&Show on all documents";
inline constexpr const char* kOkCaption = "OK";
inline constexpr const char* kCancelCaption = "Cancel";
inline constexpr const char* kHelpCaption = "&Help";
// Tooltips of the toolbar buttons.
inline constexpr const char* kDetailsTip = "Details";
inline constexpr const char* kFirstIssueTip = "First Issue";
inline constexpr const char* kPreviousIssueTip = "Previous Issue";
inline constexpr const char* kNextIssueTip = "Next Issue";
inline constexpr const char* kLastIssueTip = "Last Issue";

// Title: subject (or "Untitled"), " - ", then one of the two.
inline constexpr const char* kUntitled = "Untitled";
inline constexpr const char* kTitleSeparator = " - ";
inline constexpr const char* kTitleExisting = "Edit Issue";
inline constexpr const char* kTitleNew = "New Issue";

// Status list, positions 0..4, and the codes stored for them (the store's table).
inline constexpr auto kStatusTexts = [] {
  std::array<const char*, kIssueStatuses.size()> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = kIssueStatuses[i].text;
  return texts;
}();
inline constexpr auto kStatusCodes = [] {
  std::array<const char*, kIssueStatuses.size()> codes{};
  for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = kIssueStatuses[i].code;
  return codes;
}();
inline constexpr int kStatusNotStarted = 0;
inline constexpr int kStatusInProgress = 1;
inline constexpr int kStatusCompleted = 4;
// Priority list, positions 0..2, and the codes stored for them (the store's table).
inline constexpr auto kPriorityTexts = [] {
  std::array<const char*, kIssuePriorities.size()> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = kIssuePriorities[i].text;
  return texts;
}();
inline constexpr auto kPriorityCodes = [] {
  std::array<const char*, kIssuePriorities.size()> codes{};
  for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = kIssuePriorities[i].code;
  return codes;
}();
inline constexpr int kPriorityNormal = 1;
// Icons of the priority entries (none for Normal) and of the section rows.
inline constexpr int kIconLow = 1005;
inline constexpr int kIconHigh = 1008;
inline constexpr int kIconWindow = 1004;
inline constexpr int kIconCalendar = 1442;
inline constexpr int kIconReminder = 1440;
inline constexpr int kIconStatus = 1441;

// --- Limits --------------------------------------------------------------------
inline constexpr int kNumberLimit = 12;
inline constexpr int kSubjectLimit = 254;
inline constexpr int kPercentLimit = 3;

// --- Messages ------------------------------------------------------------------
inline constexpr const char* kErrorTitle = "Error";
inline constexpr const char* kPercentRangeMessage = "Please enter an integer between 0 and 100.";
// The data exchange's own prompt for a % Complete that is not an integer.
inline constexpr const char* kNotAnIntegerMessage = "Please enter an integer.";
// Posted to the notify window after a save that changed the issue.
inline constexpr unsigned kIssueSavedMessage = 0x6B3;
// The open-issue callback's "what": after a save, after closing unsaved.
inline constexpr int kCallbackSaved = 1;
inline constexpr int kCallbackClosed = 2;
// Bits of the option word.
inline constexpr int kOptionShowOnAll = 0x2;
inline constexpr int kOptionShowOnAllTicked = 0x4;
inline constexpr int kOptionShowOnAllDisabled = 0x8;
// The analytics event of an issue saved with several types.
inline constexpr const char* kMultipleTypesEvent = "Multiple issue types";

// --- Details box (template 30032) --------------------------------------------
inline constexpr int kDetailsTemplateId = 30032;
inline constexpr const char* kDetailsTitle = "Details";
inline constexpr const char* kDetailsClose = "Close";
inline constexpr int kDetailsCreatedBy = 1382;
inline constexpr int kDetailsCreatedOn = 1375;
inline constexpr int kDetailsDescriptionModified = 39171;
inline constexpr int kDetailsResolutionModified = 39173;
inline constexpr int kDetailsCompletedBy = 1396;
inline constexpr int kDetailsCompletedOn = 1392;
inline constexpr int kDetailsClearedBy = 1397;
inline constexpr int kDetailsClearedOn = 1393;

}  // namespace task_edit

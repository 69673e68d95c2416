#pragma once
// The icons the issue grids ask the grid for by id: the priority entries
// (low, high), the priority column's header, and the document kinds of the
// document column (CKXDocumentHierarchyField::IconId, 2101 to 2107).

#include <QIcon>

namespace window_ui {

// Icon ids of the priority column (the same as the editor's priority list).
inline constexpr int kLowPriorityIcon = 1005;
inline constexpr int kHighPriorityIcon = 1008;
inline constexpr int kPriorityHeaderIcon = 1019;

// The issue icon with this id: a blue arrow down for low, a red "!" for high
// and for the priority header, a page marked with its kind for a document
// kind; a null icon for any other id.
QIcon IssueIcon(int id);

// Hands the issue icons to the grid, which keeps its own for every other id.
// Safe to call again.
void InstallIssueIcons();

}  // namespace window_ui

#pragma once
// The columns of the issue table as every listing of issues shows them: the
// field behind each column, its caption, what kind of value it holds and
// whether it is kept out of sight. The issue grid builds its columns from this
// table, in this order, and the command line's listing formats its cells by
// the kinds.

#include <array>
#include <string_view>

enum class IssueColumnKind {
  Text,      // plain text
  Memo,      // a memo text
  Status,    // a status code, shown as its text
  Priority,  // a priority code, shown as its text
  Type,      // an issue type id, shown as the type's name
  User,      // a user id, shown as the user's name
  Assignee,  // a user or group id, shown as the assignee
  Document,  // a document id, shown as the document
  DateTime,  // a date and time
  Date,      // a date
  Logical,   // true or false
  Number,    // a number
};

struct IssueColumn {
  std::string_view field;    // the issue table's field name, lower case
  std::string_view caption;  // the column's display name
  IssueColumnKind kind;
  bool hidden;               // kept out of sight in the grid
};

// Every column of the issue table, in the grid's order.
inline constexpr std::array<IssueColumn, 32> kIssueColumns{{
    {"priority", "Priority", IssueColumnKind::Priority, false},
    {"kxguid", "Id", IssueColumnKind::Text, true},
    {"fileid", "File Id", IssueColumnKind::Text, true},
    {"objectid", "Object Id", IssueColumnKind::Text, true},
    {"objecttype", "Object Type", IssueColumnKind::Text, true},
    {"field", "Object Extra", IssueColumnKind::Text, true},
    {"id", "Number", IssueColumnKind::Text, false},
    {"subject", "Subject", IssueColumnKind::Text, false},
    {"historycre", "History Created", IssueColumnKind::Memo, true},
    {"historycom", "History Completed", IssueColumnKind::Memo, true},
    {"type", "Type", IssueColumnKind::Type, false},
    {"assignedto", "Assigned To", IssueColumnKind::Assignee, false},
    {"docid", "Document", IssueColumnKind::Document, false},
    {"starton", "Start On", IssueColumnKind::Date, false},
    {"dueon", "Due On", IssueColumnKind::Date, false},
    {"archive", "Retain on Cleanup", IssueColumnKind::Logical, false},
    {"roll", "Roll Forward", IssueColumnKind::Logical, false},
    {"desc", "Description", IssueColumnKind::Memo, false},
    {"status", "Status", IssueColumnKind::Status, false},
    {"percent", "Percent Complete", IssueColumnKind::Number, false},
    {"reminder", "Reminder", IssueColumnKind::DateTime, false},
    {"resolution", "Resolution", IssueColumnKind::Memo, false},
    {"cleared", "Cleared", IssueColumnKind::Logical, false},
    {"createdby", "Created By", IssueColumnKind::User, false},
    {"createdon", "Created On", IssueColumnKind::DateTime, false},
    {"modifiedon", "Modified On", IssueColumnKind::DateTime, false},
    {"completeon", "Completed On", IssueColumnKind::DateTime, false},
    {"clearedon", "Cleared On", IssueColumnKind::DateTime, false},
    {"kxdated", "Description Modified On", IssueColumnKind::DateTime, false},
    {"kxdater", "Resolution Modified On", IssueColumnKind::DateTime, false},
    {"clearedby", "Cleared By", IssueColumnKind::User, false},
    {"completeby", "Completed By", IssueColumnKind::User, false},
}};

// The column of a field name (exact, lower case); null for a name that is
// not one of the issue table's columns.
constexpr const IssueColumn* FindIssueColumn(std::string_view field) {
  for (const IssueColumn& column : kIssueColumns) {
    if (column.field == field) return &column;
  }
  return nullptr;
}

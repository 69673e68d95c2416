#pragma once
// Who may change which part of an issue. The issue editor, the grid callback
// and the grids ask here; the answers rest on the host frame's user security
// (rights, options, the signed-in user) and on the process-wide user map.

#include <string>

// The part of an issue a change touches.
enum SecureType : int {
  kSecureNone = 0,      // neither part
  kSecureCreation = 1,  // the creation part (stamped by kxdated)
  kSecureAssigning = 2, // the assigning part (stamped by kxdater)
};

// Rights and options of the host that the test asks about.
namespace edit_rights {
inline constexpr int kRightCreationPart = 74;    // may change any issue's creation part
inline constexpr int kRightAssigningPart = 100;  // may change any issue's assigning part
inline constexpr int kOptionIssues = 129;        // its 14th character: assignees may change the creation part
}  // namespace edit_rights

// Whether the signed-in user may change the `secureType` part of an issue
// with this creator and assignee. No when the main window is not the host
// frame or the host blocks changes to issues. The rules, in order, are in
// docs/users-and-rights.md. Never throws.
bool VerifySecurity(SecureType secureType, const std::string& creator, const std::string& assignee);

// VerifySecurity for a change of one field: the assigning-part rule for
// "assignedto" (any case), else the field's class from GetFieldSecureType.
bool CheckFieldEdit(const std::string& field, const std::string& creator, const std::string& assignee);

// The part a field belongs to (name compared after lower-casing): 1 for
// createdby, assignedto, id, subject, type, docid, starton, dueon, priority,
// roll, archive, cleared, desc; 2 for status, reminder, percent, resolution;
// 0 for any other name (and for null).
int GetFieldSecureType(const char* fieldName);

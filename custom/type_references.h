#pragma once
// Whether an issue type is still in use, and clearing it where it is: an
// issue uses a type through its `type` field or, when it has several types,
// through its list of types in `exinfo`; a document through its `access`
// field (all compared with the id without regard to case, trimmed).
//
// Used when a type is deleted in the Issue Types dialog and when a copy
// replaces the destination's types. Both tables are walked from the first
// record to the end; database errors raise CDBException.

#include <string>
#include <string_view>

struct CODE4;

namespace custom {

// The tables to look in: short names of an open client file ("ts", "sh"), or
// full paths of another client file's tables.
struct TypeReferenceTables {
  std::string issues = "ts";
  std::string documents = "sh";
};

// The tables of the client file with this base path ("...ts.dbf", "...sh.dbf").
TypeReferenceTables TypeReferenceTablesAt(const std::string& basePath);

enum class TypeUse {
  Unused,   // no issue and no document has the type
  Used,     // at least one issue or document has it
  Unknown,  // the check could not run: the issue table could not be opened
};

// Walks both tables, each until its first match. A missing document table
// counts as holding no document.
TypeUse CheckTypeReferences(CODE4* context, const TypeReferenceTables& tables, std::string_view typeId);

// Sets every matching `type` and `access` to the empty text, and takes the
// type out of every list of several types (an issue left with one type gets
// it as its `type`, with none the empty text); written to the tables at once.
// Returns the number of records changed.
long ClearTypeReferences(CODE4* context, const TypeReferenceTables& tables, std::string_view typeId);

// The question asked before the references to a type in use are cleared.
class TypeReferenceQuestion {
 public:
  virtual ~TypeReferenceQuestion() = default;
  // True when the references to `typeId` may be cleared so that the type can go.
  virtual bool ConfirmClearTypeReferences(std::string_view typeId) = 0;
};

// Asks through the host's message box: kTypeInUseQuestion, Yes/No, question
// icon, No as the default; true only for Yes.
class MessageBoxTypeReferenceQuestion : public TypeReferenceQuestion {
 public:
  bool ConfirmClearTypeReferences(std::string_view typeId) override;
};

inline constexpr const char* kTypeInUseQuestion =
    "The type you are attempting to delete is being used. Do you want to continue deleting the issue? "
    "This will clear all references to it.";

// Decides whether the type may be removed from the catalogue: true when it
// is unused, or when it is used and `question` agrees, in which case its
// references are cleared first. False, with nothing changed, when it is used
// and `question` is null (nobody can be asked) or refuses, and when the
// check cannot run.
bool ReleaseTypeReferences(CODE4* context, const TypeReferenceTables& tables, std::string_view typeId,
                           TypeReferenceQuestion* question);

}  // namespace custom

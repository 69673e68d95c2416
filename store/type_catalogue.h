#pragma once
// Finding an issue type in the catalogue ("tasks/types" of the shared views
// block): the one walk over it that every lookup by type id uses, so that all
// agree on how ids compare.

#include <string>
#include <string_view>

#include "host/settings_collection.h"

inline constexpr std::string_view kIssueTypesArray = "tasks/types";

// The element path ("tasks/types[n]") of the first type whose "/id" equals
// `code`, ignoring case and blanks around either; empty when none does.
std::string FindIssueTypeElement(const host::CXMLValueCollection& catalogue, std::string_view code);

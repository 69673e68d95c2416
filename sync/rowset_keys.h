#pragma once
// Small helpers shared by copy and synchronisation for reading values and
// seeking keys in rowsets.
//
// Character keys are sought padded to the field's width: the engine matches
// a shorter key as a prefix, so "1" would otherwise find "10", and an empty
// key would find any record.

#include <optional>
#include <string>
#include <string_view>

#include "store/codebase_rowset.h"

namespace task_sync {

// The field's text with trailing blanks removed (memo texts as they are, but
// for trailing blanks).
std::string FieldText(VirtualRowset::Rowset& rowset, std::string_view field);

// `value` without trailing blanks, padded with blanks to `width`; nullopt
// when the value does not fit (it would have to be cut).
std::optional<std::string> PaddedKey(std::string_view value, int width);

// Seeks `value` exactly in the tag `tag`, padded to the width of `field`.
// Returns the record number found, or -1 when the value is not there, does
// not fit the field, or the table lacks the tag.
long SeekValue(CodeBaseRowset::Rowset& rowset, std::string_view value, std::string_view field,
               std::string_view tag);

// The same, passing over deleted records (and records outside the rowset's
// filter): whether a live record holds the value. An issue deleted but not
// yet packed away is gone for the user, and must count as gone.
long SeekLiveValue(CodeBaseRowset::Rowset& rowset, std::string_view value, std::string_view field,
                   std::string_view tag);

// True when no record has `value` in the tag `tag` and the value fits the
// field `field` whole: a value that would be cut on writing counts as taken,
// since its cut form may be another record's key.
bool KeyIsFree(CodeBaseRowset::Rowset& rowset, std::string_view value, std::string_view field,
               std::string_view tag);

// A stamp or date-time field as a GMT day count; blank or unreadable text is 0.
double StampOf(VirtualRowset::Rowset& rowset, std::string_view field);
// The same for a stamp's stored text (blanks around it are ignored).
double StampFromText(std::string_view text);

// Moves to the first record; true when there is none (no table, or every
// record deleted or outside the filter). The same answer as a record count of
// 0, without walking the table.
bool HasNoRecords(CodeBaseRowset::Rowset& rowset);

// Status "C" in any case.
bool IsCompletedStatus(std::string_view status);

}  // namespace task_sync

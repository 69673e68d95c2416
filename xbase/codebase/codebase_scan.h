#pragma once
// A character field of every record read from the keys of a tag on that
// field, without reading the records.

#include <functional>
#include <string_view>

#include "xbase/codebase/codebase.h"

namespace xbase {

// `each` gets the field's bytes as stored (the table's code page,
// blank-padded) and the record number of every record, in no set order. Only
// a tag whose key is the field alone can show it (no FOR condition, no NULL
// marker, not unique, keys as wide as the field, one entry for each record);
// the index is read in a few long reads. Call it in a ReadBatch. 1 when every
// record was handed over; 0 when the tag cannot show the field (the caller
// reads the records; `each` may have been called); -1 with the environment's
// error set when the tag is damaged.
using FieldBytesVisitor = std::function<void(std::string_view bytes, long recno)>;
int ScanFieldThroughTag(TAG4* tag, FIELD4* field, const FieldBytesVisitor& each);

}  // namespace xbase

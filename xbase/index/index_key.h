#pragma once
// Encoding of values into index keys whose byte order is the value order.

#include <string>

#include "xbase/base/value.h"
#include "xbase/index/cdx_file.h"

namespace xbase {

// The key type of an expression result type.
KeyType KeyTypeOf(ValueType type);
// Character: the bytes blank-padded or cut to keyLength. Numeric and Date
// (Julian day): 8 bytes of the IEEE double, ordered bytewise; numeric tags
// with 4-byte keys (tags on integer fields) hold the whole number in 4
// bytes, big-endian with the sign bit flipped. Logical: "T"/"F".
// Throws Error(kErrType) when the value does not match the key type.
std::string EncodeKey(const Value& value, KeyType type, int keyLength);
// The key of `value` in `tag`: as above, and in a tag over a nullable field
// led by the marker byte, 0x00 for NULL (then the key of the blank value
// follows) and 0x80 for a value, so that NULLs come first.
std::string EncodeKey(const Value& value, const TagInfo& tag);
// The key bytes of a seek text for a tag (Character: the text as given, not
// padded; Numeric: the number read from the text; Date: "CCYYMMDD").
std::string EncodeSeekKey(std::string_view text, KeyType type, int keyLength);
// The same for `tag`; a seek text is a value, never NULL.
std::string EncodeSeekKey(std::string_view text, const TagInfo& tag);

}  // namespace xbase

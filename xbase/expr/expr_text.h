#pragma once
// Character rules of the expression language: case mapping in the table's
// code page and the xBase ways of comparing texts.

#include <string>
#include <string_view>

namespace xbase::expr {

// Upper/lower case of one byte: ASCII plus the Latin letters of code page
// 1252 (0xC0-0xDE <-> 0xE0-0xFE except 0xD7/0xF7, and 0x8A/0x9A, 0x8C/0x9C,
// 0x8E/0x9E, 0x9F/0xFF). Other bytes are returned unchanged.
unsigned char UpperByte(unsigned char c);
unsigned char LowerByte(unsigned char c);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
// The same in code page `codePage` (the table's): the letters of that page
// that have a case partner in it (Polish letters of 1250, Cyrillic of 1251
// and 866, Greek of 1253 ...). In pages of two-byte characters (932, 936,
// 949, 950) only ASCII letters change, and the second byte of a character
// is never taken for a letter.
std::string Upper(std::string_view s, int codePage);
std::string Lower(std::string_view s, int codePage);

std::string_view TrimRight(std::string_view s);  // trailing blanks removed
std::string_view TrimLeft(std::string_view s);   // leading blanks removed

// `left = right`: true when `left` starts with `right` (so anything = '' is
// true, and a shorter left side is never equal).
bool TextEqualsPrefix(std::string_view left, std::string_view right);
// Orders two texts as if the shorter were padded with blanks to the length
// of the longer, bytewise unsigned: <0, 0, >0. Trailing blanks never make
// texts differ.
int CompareTextPadded(std::string_view left, std::string_view right);

// Position (from 1) of `needle` in `haystack`, 0 when absent or when
// `needle` is empty.
int FindText(std::string_view needle, std::string_view haystack);

}  // namespace xbase::expr

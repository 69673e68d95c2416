#pragma once
// Numbers of the expression language as text: STR() and VAL().

#include <string>
#include <string_view>

namespace xbase::expr {

// The widest text STR(), SPACE(), REPLICATE() and PADL()/PADR() produce;
// beyond it they refuse, so a stray argument cannot exhaust memory.
inline constexpr int kMaxTextResult = 65535;

// `value` right-aligned in `width` characters with `decimals` decimals
// (rounded). When it does not fit, decimals are dropped one by one; when it
// still does not fit, the result is `width` asterisks. A width below 1 gives
// an empty text.
std::string FormatStr(double value, int width, int decimals);

// The number at the start of `text`: leading blanks, an optional sign,
// digits with an optional decimal point. Stops at the first other
// character; 0 when no digit is found.
double ParseVal(std::string_view text);

}  // namespace xbase::expr

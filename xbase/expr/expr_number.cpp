#include "xbase/expr/expr_number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace xbase::expr {

namespace {

std::string Format(double value, int decimals) {
  const int n = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) std::snprintf(out.data(), out.size() + 1, "%.*f", decimals, value);
  return out;
}

}  // namespace

std::string FormatStr(double value, int width, int decimals) {
  if (width < 1) return std::string();
  const std::string asterisks(static_cast<std::size_t>(width), '*');
  if (!std::isfinite(value)) return asterisks;
  const double rounded = std::round(value);
  std::string whole = Format(rounded == 0.0 ? 0.0 : rounded, 0);  // never "-0"
  if (static_cast<int>(whole.size()) > width) return asterisks;
  // Decimals that do not fit (with their point) are dropped; a whole number
  // that fills the width exactly is shown without any.
  const int room = width - static_cast<int>(whole.size()) - 1;
  const int d = std::max(0, std::min(decimals, room));
  // Halves round away from zero, as xBase does (printf would round to even).
  const double scale = std::pow(10.0, d);
  if (std::fabs(value) * scale < 1e15) {
    value = std::round(value * scale) / scale;
    whole = Format(std::round(value), 0);
  }
  std::string out = d > 0 ? Format(value, d) : whole;
  if (static_cast<int>(out.size()) > width) out = whole;  // rounding carried a digit
  // "-0" and "-0.00" read as zero.
  if (out.find_first_of("123456789") == std::string::npos && !out.empty() && out[0] == '-') {
    out.erase(0, 1);
  }
  return std::string(static_cast<std::size_t>(width) - out.size(), ' ') + out;
}

double ParseVal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string digits;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) digits += text[i++];
  bool any = false, point = false;
  for (; i < text.size() && digits.size() < 350; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      any = true;
      digits += c;
    } else if (c == '.' && !point) {
      point = true;
      digits += c;
    } else {
      break;
    }
  }
  if (!any) return 0.0;
  return std::strtod(digits.c_str(), nullptr);
}

}  // namespace xbase::expr

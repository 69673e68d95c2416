#include "xbase/format/dbf_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ole_calendar.h"
#include "xbase/base/error.h"

namespace xbase {

using platform::calendar::JulianFromYmd;
using platform::calendar::YmdFromJulian;

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

template <typename T>
T LoadLe(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // the files are little-endian, as is this platform
  return v;
}

}  // namespace

double ParseNumber(std::string_view text) {
  text = Trim(text);
  if (text.empty() || text.size() > 63) return 0.0;
  char buffer[64];
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  for (char* p = buffer; *p; ++p) {
    if (*p == ',') *p = '.';
  }
  char* end = nullptr;
  double v = std::strtod(buffer, &end);
  return end == buffer ? 0.0 : v;
}

bool LooksNumeric(std::string_view text) {
  text = Trim(text);
  if (text.empty() || text.size() > 63) return false;
  char buffer[64];
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  char* end = nullptr;
  double v = std::strtod(buffer, &end);
  return end == buffer + text.size() && std::isfinite(v);
}

std::string FormatNumber(double value, int length, int decimals, std::string_view field) {
  if (!std::isfinite(value)) throw Error(kErrType, "field " + std::string(field) + " cannot hold that number");
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer, "%*.*f", length, decimals, value);
  if (n < 0 || n > length) {
    throw Error(kErrType, "the number " + std::string(buffer, n > 0 && n < 500 ? n : 0) +
                              " does not fit field " + std::string(field) + " (width " +
                              std::to_string(length) + ")");
  }
  std::string out(buffer, static_cast<std::size_t>(n));
  // "-0" and "-0.00" read back as 0; store them as such.
  if (out.find_first_not_of(" -0.") == std::string::npos) {
    std::snprintf(buffer, sizeof buffer, "%*.*f", length, decimals, 0.0);
    out = buffer;
  }
  return out;
}

std::int64_t ParseDate(std::string_view text) {
  if (text.size() < 8) return 0;
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < widths[i]; ++k, ++pos) {
      char c = text[pos];
      if (c < '0' || c > '9') return 0;
      parts[i] = parts[i] * 10 + (c - '0');
    }
  }
  return JulianFromYmd(parts[0], parts[1], parts[2]);
}

std::string FormatDate(std::int64_t julian) {
  if (julian <= 0) return std::string(8, ' ');
  int y = 0, m = 0, d = 0;
  YmdFromJulian(julian, y, m, d);
  return platform::calendar::FormatCcyymmdd(y, m, d);
}

namespace {

bool FlagBit(const DbfField& f, const char* record, int bit) {
  if (bit < 0) return false;
  return (static_cast<unsigned char>(record[f.nullFlagsOffset + bit / 8]) >> (bit % 8) & 1) != 0;
}

Value BlankOf(const DbfField& f) {
  switch (f.type) {
    case 'N': case 'F': case 'I': case 'B': case 'Y': return Value::Num(0);
    case 'D': case 'T': return Value::Date(0);
    case 'L': return Value::Bool(false);
    default: return Value::Char({});
  }
}

}  // namespace

bool IsNullField(const DbfField& f, const char* record) { return FlagBit(f, record, f.nullBit); }

void ClearNullFlag(const DbfField& f, char* record) {
  if (f.nullBit < 0) return;
  record[f.nullFlagsOffset + f.nullBit / 8] =
      static_cast<char>(static_cast<unsigned char>(record[f.nullFlagsOffset + f.nullBit / 8]) & ~(1u << (f.nullBit % 8)));
}

namespace {

void SetFlagBit(const DbfField& f, char* record, int bit, bool on) {
  if (bit < 0) return;
  auto& byte = reinterpret_cast<unsigned char&>(record[f.nullFlagsOffset + bit / 8]);
  byte = static_cast<unsigned char>(on ? byte | (1u << (bit % 8)) : byte & ~(1u << (bit % 8)));
}

}  // namespace

void PutFieldBytes(const DbfField& f, char* record, std::string_view bytes) {
  const auto width = static_cast<std::size_t>(f.length);
  char* at = record + f.offset;
  const bool varying = (f.type == 'V' || f.type == 'Q') && f.varLengthBit >= 0 && bytes.size() < width;
  std::memset(at, f.type == 'V' ? ' ' : '\0', width);
  if (!bytes.empty()) std::memcpy(at, bytes.data(), std::min(bytes.size(), width));
  if (f.type == 'V' || f.type == 'Q') {
    if (varying) at[width - 1] = static_cast<char>(bytes.size());
    SetFlagBit(f, record, f.varLengthBit, varying);
  }
  ClearNullFlag(f, record);
}

void SetNullField(const DbfField& f, char* record) {
  if (f.nullBit < 0) throw Error(kErrType, "field " + f.name + " cannot be NULL");
  const bool binary = f.type == 'Q' || f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T' ||
                      f.type == 'W' || f.type == 'G' || f.type == 'M' || f.type == 'P';
  std::memset(record + f.offset, binary ? '\0' : ' ', static_cast<std::size_t>(f.length));
  SetFlagBit(f, record, f.varLengthBit, false);
  SetFlagBit(f, record, f.nullBit, true);
}

std::string_view FieldValueBytes(const DbfField& f, const char* record) {
  std::string_view bytes = FieldBytes(f, record);
  if (FlagBit(f, record, f.varLengthBit) && !bytes.empty()) {
    const std::size_t n = static_cast<unsigned char>(bytes.back());
    bytes = bytes.substr(0, std::min(n, bytes.size() - 1));
  }
  return bytes;
}

Value DecodeField(const DbfField& f, const char* record) {
  if (IsNullField(f, record)) {
    Value v = BlankOf(f);
    v.null = true;
    return v;
  }
  const char* p = record + f.offset;
  switch (f.type) {
    case 'N':
    case 'F':
      return Value::Num(ParseNumber(std::string_view(p, static_cast<std::size_t>(f.length))));
    case 'D':
      return Value::Date(ParseDate(std::string_view(p, 8)));
    case 'L':
      return Value::Bool(IsTrueByte(p[0]));
    case 'I':
      return Value::Num(LoadLe<std::int32_t>(p));
    case 'B':
      return Value::Num(LoadLe<double>(p));
    case 'Y':
      return Value::Num(static_cast<double>(LoadLe<std::int64_t>(p)) / 10000.0);
    case 'T':
      return Value::Date(LoadLe<std::int32_t>(p));
    default:
      return Value::Char(std::string(FieldValueBytes(f, record)));
  }
}

std::string FieldText(const DbfField& f, const char* record, bool visual) {
  if (IsNullField(f, record)) return {};
  const char* p = record + f.offset;
  char buffer[64];
  switch (f.type) {
    case 'I':
      std::snprintf(buffer, sizeof buffer, "%d", LoadLe<std::int32_t>(p));
      return buffer;
    case 'B':
      if (!visual) break;
      std::snprintf(buffer, sizeof buffer, "%.15g", LoadLe<double>(p));
      return buffer;
    case 'Y': {
      std::int64_t v = LoadLe<std::int64_t>(p);
      std::snprintf(buffer, sizeof buffer, "%s%lld.%04lld", v < 0 ? "-" : "",
                    static_cast<long long>(std::llabs(v / 10000)), static_cast<long long>(std::llabs(v % 10000)));
      return buffer;
    }
    case 'D':
      // Text that is no date reads as the blank date, as its value does.
      if (ParseDate(std::string_view(p, 8)) == 0) return std::string(8, ' ');
      break;
    case 'T': {
      std::int32_t day = LoadLe<std::int32_t>(p);
      std::int32_t ms = LoadLe<std::int32_t>(p + 4);
      if (day <= 0) return std::string(14, ' ');
      int y = 0, m = 0, d = 0;
      YmdFromJulian(day, y, m, d);
      int secs = ms / 1000;
      std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", y, m, d, (secs / 3600) % 24, (secs / 60) % 60, secs % 60);
      return buffer;
    }
    default:
      break;
  }
  return std::string(FieldValueBytes(f, record));
}

bool IsLogicalByte(char c) {
  return IsTrueByte(c) || c == 'F' || c == 'f' || c == 'N' || c == 'n' || c == '?' || c == ' ';
}

bool HoldsNulBytes(const DbfField& f, const char* record) {
  if ((f.type != 'N' && f.type != 'F') || IsNullField(f, record)) return false;  // a NULL's bytes mean nothing
  const std::string_view bytes = FieldBytes(f, record);
  return bytes.find('\0') != std::string_view::npos;
}

std::string FieldProblem(const DbfField& f, const char* record) {
  if (IsNullField(f, record)) return {};
  if (f.type == 'L' && f.length == 1 && !IsLogicalByte(record[f.offset])) {
    const auto c = static_cast<unsigned char>(record[f.offset]);
    char shown[16];
    std::snprintf(shown, sizeof shown, c >= 0x20 && c < 0x7F ? "\"%c\"" : "byte 0x%02X", c);
    return std::string(shown) + " is not a logical value (T, F, Y, N or ?); it reads as NULL (false in expressions)";
  }
  if (HoldsNulBytes(f, record)) return "the number is padded with NUL bytes; they read as blanks";
  if (f.type != 'D') return {};
  const std::string_view bytes = FieldBytes(f, record);
  if (Trim(bytes).empty() || bytes == "00000000" || ParseDate(bytes) != 0) return {};
  std::string shown;
  for (char c : bytes) shown.push_back(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F ? c : '?');
  return "\"" + shown + "\" is not a date (CCYYMMDD); it reads as blank (NULL)";
}

std::uint32_t MemoBlockOf(const DbfField& f, const char* record) {
  const char* p = record + f.offset;
  if (f.length == 4) return LoadLe<std::uint32_t>(p);
  std::uint64_t block = 0;
  bool digits = false;
  for (int i = 0; i < f.length; ++i) {
    char c = p[i];
    if (c == ' ' || c == '\0') {
      if (digits) {
        // Blanks after the digits end the number.
        for (int k = i; k < f.length; ++k) {
          if (p[k] != ' ' && p[k] != '\0') throw Error(kErrMemo, "field " + f.name + " holds no valid memo pointer");
        }
        break;
      }
      continue;
    }
    if (c < '0' || c > '9') throw Error(kErrMemo, "field " + f.name + " holds no valid memo pointer");
    digits = true;
    block = block * 10 + static_cast<std::uint64_t>(c - '0');
    if (block > 0xFFFFFFFFu) throw Error(kErrMemo, "field " + f.name + " holds no valid memo pointer");
  }
  return static_cast<std::uint32_t>(block);
}

void SetMemoBlock(const DbfField& f, char* record, std::uint32_t block) {
  char* p = record + f.offset;
  if (f.length == 4) {
    std::memcpy(p, &block, 4);
    return;
  }
  if (block == 0) {
    std::memset(p, ' ', static_cast<std::size_t>(f.length));
    return;
  }
  // Right-aligned digits, as the other tools for these files write them.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*u", f.length, block);
  std::memcpy(p, buffer, static_cast<std::size_t>(f.length));
}

}  // namespace xbase

#include "xbase/format/dbf_header.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "xbase/base/error.h"

namespace xbase {
namespace {

std::uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void PutLe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutLe16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

bool KnownVersion(std::uint8_t v) {
  switch (v) {
    case 0x02: case 0x03: case 0x83: case 0xF5: case 0x30: case 0x31: case 0x32:
    case 0x8B: case 0xFB: case 0x43: case 0x63: case 0xCB:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void Damaged(const std::string& path, const std::string& what) {
  throw Error(kErrData, path + " is damaged: " + what);
}

constexpr int kBacklinkLength = 263;

}  // namespace

bool DbfHeader::IsMemoField(const DbfField& f) const {
  return f.type == 'M' || f.type == 'G' || f.type == 'P' || f.type == 'W' || (f.type == 'B' && !IsVisual());
}

void AssignNullFlagBits(DbfHeader& h) {
  auto flags = std::find_if(h.fields.begin(), h.fields.end(),
                            [](const DbfField& f) { return f.type == '0' && (f.flags & 1) != 0; });
  if (flags == h.fields.end()) return;
  const int offset = flags->offset, bits = flags->length * 8;
  int next = 0;
  for (auto& f : h.fields) {
    if (f.type == '0') continue;
    f.nullFlagsOffset = offset;
    // A V or Q field's varlength bit comes first, then its null bit.
    if ((f.type == 'V' || f.type == 'Q') && next < bits) f.varLengthBit = next++;
    if ((f.flags & 2) != 0 && next < bits) f.nullBit = next++;
  }
}

bool DbfHeader::HasMemo() const {
  return std::any_of(fields.begin(), fields.end(), [&](const DbfField& f) { return IsMemoField(f); });
}

std::size_t DbfHeaderLength(std::string_view start) {
  if (start.size() < 32) return 32;
  return Le16(reinterpret_cast<const unsigned char*>(start.data()) + 8);
}

DbfHeader ParseDbfHeader(std::string_view bytes, std::uint64_t fileSize, const std::string& path) {
  if (bytes.size() < 32 || fileSize < 32) Damaged(path, "the file is shorter than a table header");
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  DbfHeader h;
  h.version = p[0];
  if (!KnownVersion(h.version)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", h.version);
    Damaged(path, std::string("unknown version byte ") + hex);
  }
  h.year = 1900 + p[1];
  h.month = p[2];
  h.day = p[3];
  h.recordCount = Le32(p + 4);
  h.headerLength = Le16(p + 8);
  h.recordLength = Le16(p + 10);
  h.tableFlags = p[28];
  h.languageByte = p[29];
  const bool oldLayout = h.headerLength < 32 + 32 + 1 || h.headerLength > fileSize || h.headerLength > bytes.size();
  if (h.version == 0x02 && oldLayout) Damaged(path, "it is a dBase II table, a format this engine does not read");
  if (h.headerLength < 32 + 32 + 1) Damaged(path, "the header length " + std::to_string(h.headerLength) + " leaves no room for a field");
  if (h.headerLength > fileSize || h.headerLength > bytes.size()) {
    Damaged(path, "the header length " + std::to_string(h.headerLength) + " is beyond the end of the file");
  }
  if (h.recordLength < 2) Damaged(path, "the record length " + std::to_string(h.recordLength) + " is too small");

  int offset = 1;
  std::size_t pos = 32;
  bool terminated = false;
  while (pos < h.headerLength) {
    // The field list ends in 0x0D; some writers end it in 0x00 or 0x0A.
    if (p[pos] == 0x0D || p[pos] == 0x00 || p[pos] == 0x0A) {
      terminated = true;
      break;
    }
    if (pos + 32 > h.headerLength) Damaged(path, "the field descriptors do not fit the header");
    const unsigned char* d = p + pos;
    DbfField f;
    std::size_t n = 0;
    while (n < 11 && d[n] != 0) ++n;
    f.name.assign(reinterpret_cast<const char*>(d), n);
    f.type = static_cast<char>(std::toupper(d[11]));
    f.length = d[16];
    f.decimals = d[17];
    // Character fields wider than 255 keep the high byte of the width in
    // the decimals byte.
    if (f.type == 'C' && f.decimals != 0) {
      f.length += 256 * f.decimals;
      f.decimals = 0;
    }
    f.flags = d[18];
    // Names are letters, digits and '_' as a rule; other programs also write
    // hyphens and letters of the code page, which are read as they are.
    if (f.name.empty() || !std::all_of(f.name.begin(), f.name.end(), [](unsigned char c) {
          return c > 0x20 && c != 0x7F;
        })) {
      Damaged(path, "field " + std::to_string(h.fields.size() + 1) + " has no valid name");
    }
    for (auto& c : f.name) {
      if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (std::strchr("CNFLDMIBTYGP0V@+OQW", f.type) == nullptr || f.type == 0) {
      Damaged(path, "field " + f.name + " has an unknown type");
    }
    // A field of width 0 holds nothing, but other readers accept it.
    f.offset = offset;
    offset += f.length;
    h.fields.push_back(std::move(f));
    pos += 32;
  }
  if (!terminated && pos != h.headerLength) Damaged(path, "the field descriptors do not fit the header");
  if (h.fields.empty()) Damaged(path, "the table has no fields");
  if (offset != h.recordLength) {
    // Other readers step through the records by the length the fields add
    // up to. When the header is one byte off and the file's size agrees
    // with the fields, the records are read that way.
    const std::uint64_t body = fileSize - h.headerLength;
    const std::uint64_t byFields = static_cast<std::uint64_t>(h.recordCount) * static_cast<std::uint64_t>(offset);
    const bool offByOne = offset == h.recordLength + 1 || offset + 1 == h.recordLength;
    if (offByOne && (body == byFields || body == byFields + 1)) {
      h.warnings.push_back("the header gives a record length of " + std::to_string(h.recordLength) +
                           " bytes but the fields need " + std::to_string(offset) + "; records are read as " +
                           std::to_string(offset) + " bytes long");
      h.recordLength = static_cast<std::uint16_t>(offset);
    } else if (offset > h.recordLength) {
      Damaged(path, "the fields need " + std::to_string(offset) + " bytes but a record has " +
                        std::to_string(h.recordLength));
    }
  }
  for (const auto& f : h.fields) {
    if (f.length == 0) h.warnings.push_back("field " + f.name + " has width 0; it reads as empty");
  }
  for (const auto& f : h.fields) {
    bool ok = true;
    switch (f.type) {
      case 'D': ok = f.length == 8; break;
      case 'L': ok = f.length == 1; break;
      case 'I': ok = f.length == 4; break;
      case 'T': case 'Y': ok = f.length == 8; break;
      case 'M': case 'G': case 'P': case 'W': ok = f.length == 10 || f.length == 4; break;
      case 'B': ok = h.IsVisual() ? f.length == 8 : (f.length == 10 || f.length == 4); break;
      case 'N': case 'F': ok = f.length <= 20 && f.decimals < f.length; break;
      default: break;
    }
    if (!ok) Damaged(path, "field " + f.name + " has a width that does not fit its type");
  }
  AssignNullFlagBits(h);
  std::uint64_t needed = h.headerLength + static_cast<std::uint64_t>(h.recordCount) * h.recordLength;
  if (needed > fileSize) {
    Damaged(path, "the record count " + std::to_string(h.recordCount) + " is larger than the file holds");
  }
  return h;
}

DbfHeader MakeDbfHeader(const std::vector<FieldDefLike>& defs, std::uint8_t languageByte) {
  DbfHeader h;
  h.languageByte = languageByte;
  if (defs.empty()) throw Error(kErrData, "a table needs at least one field");
  if (defs.size() > 255) throw Error(kErrData, "a table holds at most 255 fields");
  int offset = 1;
  for (const auto& d : defs) {
    DbfField f;
    f.name = d.name;
    for (auto& c : f.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (f.name.empty() || f.name.size() > 10 || std::isdigit(static_cast<unsigned char>(f.name[0])) ||
        !std::all_of(f.name.begin(), f.name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; })) {
      throw Error(kErrData, "\"" + d.name + "\" is not a valid field name (letters, digits and _, at most 10)");
    }
    for (const auto& other : h.fields) {
      if (other.name == f.name) throw Error(kErrData, "the field name " + f.name + " is given twice");
    }
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(d.type)));
    f.length = d.length;
    f.decimals = 0;
    switch (f.type) {
      case 'C':
        if (f.length < 1 || f.length > 254) throw Error(kErrData, "field " + f.name + ": width must be 1 to 254");
        break;
      case 'N': case 'F':
        if (f.length < 1 || f.length > 20 || d.decimals < 0 || (d.decimals > 0 && d.decimals > f.length - 2)) {
          throw Error(kErrData, "field " + f.name + ": width must be 1 to 20 with room for the decimals");
        }
        f.decimals = d.decimals;
        break;
      case 'L': f.length = 1; break;
      case 'D': f.length = 8; break;
      case 'M': f.length = 10; break;
      default:
        throw Error(kErrData, "field " + f.name + ": type " + std::string(1, d.type) + " cannot be created");
    }
    f.offset = offset;
    offset += f.length;
    h.fields.push_back(std::move(f));
  }
  if (offset > 65535) throw Error(kErrData, "the record would be longer than 65535 bytes");
  h.version = h.HasMemo() ? 0xF5 : 0x03;
  h.recordLength = static_cast<std::uint16_t>(offset);
  h.headerLength = static_cast<std::uint16_t>(32 + 32 * h.fields.size() + 1);
  return h;
}

std::string SerializeDbfPrefix(const DbfHeader& h) {
  std::string out(32, '\0');
  out[0] = static_cast<char>(h.version);
  out[1] = static_cast<char>(std::clamp(h.year - 1900, 0, 255));
  out[2] = static_cast<char>(h.month);
  out[3] = static_cast<char>(h.day);
  PutLe32(out.data() + 4, h.recordCount);
  PutLe16(out.data() + 8, h.headerLength);
  PutLe16(out.data() + 10, h.recordLength);
  out[28] = static_cast<char>(h.tableFlags);
  out[29] = static_cast<char>(h.languageByte);
  return out;
}

std::string SerializeDbfHeader(const DbfHeader& h) {
  std::string out = SerializeDbfPrefix(h);
  for (const auto& f : h.fields) {
    char d[32] = {};
    std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
    d[11] = f.type;
    PutLe32(d + 12, static_cast<std::uint32_t>(f.offset));
    d[16] = static_cast<char>(f.length & 0xFF);
    d[17] = static_cast<char>(f.type == 'C' ? f.length >> 8 : f.decimals);
    d[18] = static_cast<char>(f.flags);
    out.append(d, 32);
  }
  out.push_back('\x0D');
  if (h.IsVisual()) out.append(kBacklinkLength, '\0');
  if (out.size() < h.headerLength) out.append(h.headerLength - out.size(), '\0');
  out.resize(h.headerLength);
  return out;
}

}  // namespace xbase

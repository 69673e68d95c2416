// Writes a formatted document as RTF. Character formatting is written as
// switches where it changes between runs, paragraph by paragraph.
#include "platform/rtf_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/code_page.h"

namespace platform {
namespace {

// One Unicode scalar value from UTF-8 at `pos`, which moves past it; an
// invalid sequence gives U+FFFD for its first byte.
char32_t NextCodePoint(const std::string& text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  // The lead byte sets the length: below 0x80 gives one byte, 110xxxxx two, 1110xxxx three,
  // 11110xxx four. A continuation byte or any other lead gives 0. For example, 0xC3 >> 5 is 0x6,
  // so it starts a two-byte sequence.
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // A bad lead, or a sequence that would run past the end, consumes only one byte, so scanning
  // resumes at the next byte.
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return lead < 0x80 ? lead : 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: 5, 4 or 3 bits for lengths 2, 3 and 4. For example,
  // "é" (C3 A9) starts at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
  char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (int i = 1; i < length; ++i) {
    // A byte that is not 10xxxxxx ends the sequence early. Only the lead is consumed, so that byte
    // is read again as a fresh start.
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  pos += length;
  return cp;
}

// Built fresh for each call of WriteRichText; it holds a reference to the document, so it must not
// outlive it. Run reads the whole document twice: once for colours, once for output.
class Writer {
 public:
  Writer(const RichDocument& document, int codePage) : document_(document), codePage_(codePage), encoder_(codePage) {}

  std::string Run() {
    // The first pass collects each distinct run colour in order of first use, including link runs.
    // The table can then be written before any text, and ColorIndex is nonzero for every run
    // colour.
    for (const RichParagraph& paragraph : document_.paragraphs)
      for (const RichTextRun& run : paragraph.runs)
        if (run.format.color && ColorIndex(*run.format.color) == 0) colors_.push_back(*run.format.color);

    // Font 0 carries the charset of the code page. Font 1 is Symbol, which the bullet list
    // definition selects with \pnf1.
    out_ = "{\\rtf1\\ansi\\ansicpg" + std::to_string(codePage_) + "\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset" +
           std::to_string(CharsetOfCodePage(codePage_)) + " Sans;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n";
    if (!colors_.empty()) {
      // The leading ";" is the empty entry 0. That is why \cf0 means the default colour and
      // ColorIndex counts from 1.
      out_ += "{\\colortbl ;";
      for (std::uint32_t c : colors_)
        out_ += "\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
                std::to_string(c & 0xFF) + ";";
      out_ += "}\r\n";
    }
    out_ += "\\viewkind4\\uc1\\f0\\fs20\r\n";
    for (const RichParagraph& paragraph : document_.paragraphs) Paragraph(paragraph);
    out_ += "}";
    return std::move(out_);
  }

 private:
  // Number of nesting depths kept for numbering; any larger listLevel is clamped to the last
  // depth.
  static constexpr int kLevels = 9;

  // 1-based position in the colour table; 0 when not there.
  std::size_t ColorIndex(std::uint32_t color) const {
    for (std::size_t i = 0; i < colors_.size(); ++i)
      if (colors_[i] == color) return i + 1;
    return 0;
  }

  // \pard resets paragraph properties only. Character format, tracked in format_, carries across
  // paragraphs because Format writes only changes.
  void Paragraph(const RichParagraph& paragraph) {
    out_ += "\\pard";
    const int level = std::clamp(paragraph.listLevel, 0, kLevels - 1);
    if (paragraph.list == RichListKind::kNone) {
      // A non-list paragraph restarts all numbering, so a numbered list after plain text starts
      // again at 1.
      numbers_.fill(0);
    } else {
      // Counters for deeper levels restart. For example, items at levels 0, 1, 1, 0, 1 are
      // numbered 1, 1, 2, 2, 1.
      for (int deeper = level + 1; deeper < kLevels; ++deeper) numbers_[deeper] = 0;
      if (paragraph.list == RichListKind::kBullet) {
        // A bullet also clears its own level, so a numbered item that follows bullets at the same
        // level starts at 1.
        numbers_[level] = 0;
        out_ += "{\\pntext\\f0\\bullet\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}";
      } else {
        out_ += "{\\pntext\\f0 " + std::to_string(++numbers_[level]) +
                ".\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}";
      }
      if (level > 0) out_ += "\\ilvl" + std::to_string(level);
      // Hanging indent: the first line starts 360 twips left of a margin that grows by 360 per
      // level. Level 0 gives \li720; level 2 gives \li1440.
      out_ += "\\fi-360\\li" + std::to_string(720 + 360 * level);
    }
    // The space ends the last control word, so text that begins with a letter is not read as part
    // of it.
    out_ += ' ';
    for (const RichTextRun& run : paragraph.runs) {
      if (run.format.link.empty()) {
        Format(run.format);
        Text(run.text);
      } else {
        Link(run);
      }
    }
    out_ += "\\par\r\n";
  }

  // A link is a hyperlink field of its own; the formats switched inside it
  // end with its group.
  void Link(const RichTextRun& run) {
    // The address is quoted inside the field instruction. Quotes and control characters are
    // dropped from it so the quoting stays intact.
    out_ += "{\\field{\\*\\fldinst{HYPERLINK \"";
    std::string address;
    for (char c : run.format.link)
      if (c != '"' && static_cast<unsigned char>(c) >= 0x20) address += c;
    Text(address);
    out_ += "\" }}{\\fldrslt{";
    // In RTF the closing braces restore the outside formatting, so format_ is put back to match
    // what a reader will see after the link.
    const RichTextFormat outside = format_;
    Format(run.format);
    Text(run.text);
    format_ = outside;
    out_ += "}}}";
  }

  // Compares against format_, the format last written, and emits switches only for what changed.
  // For example, going from bold to bold italic writes "\i ".
  void Format(const RichTextFormat& f) {
    std::string words;
    if (f.bold != format_.bold) words += f.bold ? "\\b" : "\\b0";
    if (f.italic != format_.italic) words += f.italic ? "\\i" : "\\i0";
    if (f.underline != format_.underline) words += f.underline ? "\\ul" : "\\ulnone";
    if (f.color != format_.color) words += "\\cf" + std::to_string(f.color ? ColorIndex(*f.color) : 0);
    format_ = f;
    // The trailing space ends the last switch before the text follows.
    if (!words.empty()) out_ += words + ' ';
  }

  void Text(const std::string& text) {
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t start = pos;
      const char32_t cp = NextCodePoint(text, pos);
      if (cp == '\\' || cp == '{' || cp == '}') {
        out_ += '\\';
        out_ += static_cast<char>(cp);
      } else if (cp == '\t') {
        out_ += "\\tab ";
      } else if (cp == '\n') {
        out_ += "\\line ";
      } else if (cp < 0x20 || cp == 0x7F) {
        // other control characters are not text
      } else if (cp < 0x80) {
        out_ += static_cast<char>(cp);
      } else {
        NonAscii(cp, std::string_view(text).substr(start, pos - start));
      }
    }
  }

  void NonAscii(char32_t cp, std::string_view utf8) {
    const std::string bytes = cp == 0xFFFD ? std::string() : encoder_.Encode(utf8);
    if (!bytes.empty()) {
      char hex[8];
      for (unsigned char b : bytes) {
        // Each code-page byte becomes a lower-case two-digit escape; a byte 0xE9 gives \'e9.
        std::snprintf(hex, sizeof hex, "\\'%02x", b);
        out_ += hex;
      }
      return;
    }
    // \uN takes a signed 16-bit number; characters beyond the first plane go
    // as a surrogate pair.
    auto unit = [this](unsigned value) { out_ += "\\u" + std::to_string(static_cast<std::int16_t>(value)) + "?"; };
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }

  const RichDocument& document_;
  int codePage_;
  CodePageEncoder encoder_;
  std::vector<std::uint32_t> colors_;
  // The format last written to out_, starting from a default RichTextFormat.
  RichTextFormat format_;
  // The last number used at each list level; 0 means the next numbered item there is 1.
  std::array<int, kLevels> numbers_{};
  std::string out_;
};

}  // namespace

std::string WriteRichText(const RichDocument& document, int codePage) {
  return Writer(document, codePage).Run();
}

}  // namespace platform

// A one-pass RTF reader that keeps only the document's text. It walks the
// input once with an explicit group stack, so neither deep nesting nor
// truncated input can make it recurse, loop or fail.
#include "platform/rtf_reader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/code_page.h"

namespace platform {
namespace {

// Groups nested deeper than this share their parent's state; real documents
// stay far below it.
constexpr std::size_t kMaxDepth = 512;

enum class Destination {
  kText,       // text that shows
  kSkip,       // a destination whose text is dropped
  kFontTable,  // the font table: read for the fonts' code pages
  kUpr,        // \upr: an ANSI text dropped for its \ud Unicode twin
};

struct GroupState {
  Destination destination = Destination::kText;
  int unicodeSkip = 1;  // \ucN: fallback characters after each \uN
  int font = -1;        // -1: the document's default font
};

// Destinations that never show text.
bool IsSkippedDestination(std::string_view word) {
  static const std::string_view kSkipped[] = {
      "aftncn", "aftnsep", "aftnsepc", "annotation", "atnauthor", "atndate", "atnicn", "atnid",
      "atnparent", "atnref", "atntime", "atrfend", "atrfstart", "author", "bkmkend", "bkmkstart",
      "blipuid", "buptim", "category", "colorschememapping", "colortbl", "comment", "company",
      "creatim", "datafield", "datastore", "defchp", "defpap", "do", "doccomm", "docvar",
      "dptxbxtext", "falt", "fchars", "ffdeftext", "ffentrymcr", "ffexitmcr", "ffformat", "ffhelptext",
      "ffl", "ffname", "ffstattext", "filetbl", "fldinst", "footer", "footerf", "footerl", "footerr",
      "footnote", "ftncn", "ftnsep", "ftnsepc", "g", "generator", "gridtbl", "header", "headerf",
      "headerl", "headerr", "hl", "hlfr", "hlinkbase", "hlloc", "hlsrc", "hsv", "info", "keywords",
      "latentstyles", "lchars", "levelnumbers", "leveltext", "lfolevel", "linkval", "list",
      "listlevel", "listname", "listoverride", "listoverridetable", "listpicture", "liststylename",
      "listtable", "lsdlockedexcept", "macc", "manager", "mmathPr", "nonshppict",
      "objalias", "objclass", "objdata", "object_data", "objname", "objsect", "objtime", "oldcprops",
      "oldpprops", "oldsprops", "oldtprops", "operator", "panose", "password", "passwordhash",
      "pgdsctbl", "pict", "pn", "pnseclvl", "pntxta", "pntxtb", "printim", "private", "propname",
      "protend", "protstart", "protusertbl", "pxe", "revtbl", "revtim", "rsidtbl", "rxe", "shp",
      "shpgrp", "shpinst", "shppict", "shprslt", "shptxt", "sn", "sp", "staticval", "stylesheet",
      "subject", "sv", "svb", "tc", "template", "themedata", "title", "txe", "userprops", "wgrffmtfilter",
      "windowcaption", "writereservation", "writereservhash", "xe", "xform", "xmlattrname",
      "xmlattrvalue", "xmlclose", "xmlname", "xmlnstbl", "xmlopen"};
  return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// Control words that stand for one character.
const char* SymbolText(std::string_view word) {
  static const std::map<std::string_view, const char*> kSymbols = {
      {"tab", "\t"},        {"emdash", "\u2014"},    {"endash", "\u2013"},    {"emspace", "\u2003"},
      {"enspace", "\u2002"}, {"qmspace", "\u2005"},   {"bullet", "\u2022"},    {"lquote", "\u2018"},
      {"rquote", "\u2019"},  {"ldblquote", "\u201C"}, {"rdblquote", "\u201D"}, {"zwj", "\u200D"},
      {"zwnj", "\u200C"},    {"zwbo", "\u200B"},      {"par", "\n"},           {"line", "\n"},
      {"sect", "\n"},        {"page", "\n"},          {"column", "\n"},        {"cell", "\t"},
      {"nestcell", "\t"}};
  auto it = kSymbols.find(word);
  return it == kSymbols.end() ? nullptr : it->second;
}

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  std::string Run() {
    while (pos_ < in_.size() && !finished_) {
      const char c = in_[pos_++];
      switch (c) {
        case '{': OpenGroup(); break;
        case '}': CloseGroup(); break;
        case '\\': ReadControl(); break;
        case '\r': case '\n': break;  // line breaks in the source are not text
        default: Character(static_cast<unsigned char>(c)); break;
      }
    }
    FlushBytes();
    FlushSurrogate();
    return std::move(out_);
  }

 private:
  // ---- groups ----
  void OpenGroup() {
    skipRemaining_ = 0;
    if (stack_.size() >= kMaxDepth) {
      ++overflow_;
      groupStart_ = false;
      return;
    }
    stack_.push_back(state_);
    groupStart_ = true;
    ignorable_ = false;
  }

  void CloseGroup() {
    skipRemaining_ = 0;
    groupStart_ = ignorable_ = false;
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (stack_.empty()) {  // a close with no open group: the document has ended
      finished_ = true;
      return;
    }
    state_ = stack_.back();
    stack_.pop_back();
    if (stack_.empty()) finished_ = true;  // the outermost group closed
  }

  // ---- control words and symbols ----
  void ReadControl() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (IsLetter(c)) {
      ReadControlWord();
      return;
    }
    ++pos_;
    if (c == '*') {
      ignorable_ = true;
      return;
    }
    if (c == '\'') {
      ReadHexEscape();
      return;
    }
    groupStart_ = false;
    if (ConsumeSkipped()) return;
    switch (c) {
      case '\\': case '{': case '}': Text(std::string(1, c)); break;
      case '~': Text("\u00A0"); break;
      case '_': Text("\u2011"); break;
      case '\r': case '\n': Text("\n"); break;  // a backslash before a line break is \par
      case '\t': Text("\t"); break;
      default: break;  // \- (optional hyphen), \| \: and unknown symbols show nothing
    }
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void ReadControlWord() {
    const std::size_t start = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    bool hasParam = false;
    bool negative = false;
    std::int64_t param = 0;
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
      hasParam = true;
      if (param < 100000000000LL) param = param * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (negative) param = -param;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiting blank belongs to the word
    const int value = static_cast<int>(std::clamp<std::int64_t>(param, INT32_MIN, INT32_MAX));

    if (word == "bin") {  // binary data: skipped whatever the destination
      const std::size_t n = hasParam && param > 0 ? static_cast<std::size_t>(param) : 0;
      pos_ += std::min(n, in_.size() - pos_);
      return;
    }
    if (groupStart_) {
      groupStart_ = false;
      const bool entered = EnterDestination(word);
      ignorable_ = false;
      if (entered) return;
    }
    ignorable_ = false;
    if (word != "u" && ConsumeSkipped()) return;
    Word(word, hasParam, value);
  }

  // The first word of a group may name a destination. True when it did.
  bool EnterDestination(std::string_view word) {
    Destination& d = state_.destination;
    if (word == "ud" && d == Destination::kUpr) {
      d = Destination::kText;
      return true;
    }
    if (d != Destination::kText) return word != "fonttbl" && IsSkippedDestination(word);
    if (word == "fonttbl") {
      d = Destination::kFontTable;
      return true;
    }
    if (word == "upr") {
      d = Destination::kUpr;
      return true;
    }
    if (IsSkippedDestination(word) || (ignorable_ && word != "fldrslt" && word != "listtext" &&
                                       word != "pntext" && word != "result")) {
      d = Destination::kSkip;
      return true;
    }
    return false;
  }

  void Word(std::string_view word, bool hasParam, int value) {
    if (word == "u") {
      UnicodeUnit(value);
      skipRemaining_ = state_.unicodeSkip;
      return;
    }
    if (word == "uc") {
      state_.unicodeSkip = std::max(0, value);
      return;
    }
    if (word == "ansicpg" && hasParam && value > 0) {
      documentCodePage_ = value;
      return;
    }
    if (word == "mac" || word == "pc" || word == "pca") {
      documentCodePage_ = word == "mac" ? 10000 : word == "pc" ? 437 : 850;
      return;
    }
    if (word == "deff") {
      defaultFont_ = value;
      return;
    }
    if (state_.destination == Destination::kFontTable) {
      if (word == "f") definingFont_ = value;
      if (word == "fcharset") {
        const int cp = CodePageOfCharset(value);
        if (cp > 0) fontCodePages_[definingFont_] = cp;
      }
      if (word == "cpg" && value > 0) fontCodePages_[definingFont_] = value;
      return;
    }
    if (word == "f") {
      state_.font = value;
      return;
    }
    if (word == "plain") {
      state_.font = -1;
      return;
    }
    if (state_.destination != Destination::kText) return;
    if (word == "row" || word == "nestrow") {
      // A row ends its line; the last cell's separator gives way to it.
      FlushBytes();
      FlushSurrogate();
      if (!out_.empty() && out_.back() == '\t') out_.pop_back();
      out_ += '\n';
      return;
    }
    if (const char* text = SymbolText(word)) Text(text);
  }

  // ---- characters ----
  void ReadHexEscape() {
    groupStart_ = false;
    int v = 0, digits = 0;
    while (digits < 2 && pos_ < in_.size()) {
      const char h = in_[pos_];
      int d = IsDigit(h) ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : -1;
      if (d < 0) break;
      v = v * 16 + d;
      ++digits;
      ++pos_;
    }
    if (digits == 0 || ConsumeSkipped()) return;
    Byte(static_cast<unsigned char>(v));
  }

  void Character(unsigned char c) {
    groupStart_ = false;
    if (ConsumeSkipped()) return;
    if (c == 0) return;
    if (c >= 0x80)
      Byte(c);
    else
      Text(std::string(1, static_cast<char>(c)));
  }

  // True when the character is part of a \uN fallback and is dropped.
  bool ConsumeSkipped() {
    if (skipRemaining_ <= 0) return false;
    --skipRemaining_;
    return true;
  }

  int CurrentCodePage() const {
    const int font = state_.font >= 0 ? state_.font : defaultFont_;
    auto it = fontCodePages_.find(font);
    return it != fontCodePages_.end() ? it->second : documentCodePage_;
  }

  // ---- output ----
  bool Showing() const { return state_.destination == Destination::kText; }

  void Text(std::string_view utf8) {
    if (!Showing()) return;
    FlushBytes();
    FlushSurrogate();
    out_ += utf8;
  }

  void Byte(unsigned char b) {
    if (!Showing()) return;
    FlushSurrogate();
    const int cp = CurrentCodePage();
    if (!pendingBytes_.empty() && pendingCodePage_ != cp) FlushBytes();
    pendingCodePage_ = cp;
    pendingBytes_ += static_cast<char>(b);
  }

  void UnicodeUnit(int value) {
    if (!Showing()) return;
    FlushBytes();
    const auto unit = static_cast<char16_t>(value & 0xFFFF);  // negative values count from 65536
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      FlushSurrogate();
      highSurrogate_ = unit;
      return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (highSurrogate_ != 0) {
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
        highSurrogate_ = 0;
        AppendUtf8(cp, out_);
      } else {
        AppendUtf8(0xFFFD, out_);
      }
      return;
    }
    FlushSurrogate();
    AppendUtf8(unit, out_);
  }

  void FlushBytes() {
    if (pendingBytes_.empty()) return;
    decoder_.AppendUtf8(pendingCodePage_, pendingBytes_, out_);
    pendingBytes_.clear();
  }

  // A high surrogate without its low half shows as a replacement character.
  void FlushSurrogate() {
    if (highSurrogate_ == 0) return;
    highSurrogate_ = 0;
    AppendUtf8(0xFFFD, out_);
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  bool finished_ = false;

  std::vector<GroupState> stack_;
  GroupState state_;
  std::size_t overflow_ = 0;
  bool groupStart_ = false;  // nothing read yet in the current group
  bool ignorable_ = false;   // \* read at the start of the group
  int skipRemaining_ = 0;    // \uN fallback characters still to drop

  int documentCodePage_ = 1252;
  int defaultFont_ = 0;
  int definingFont_ = -1;
  std::map<int, int> fontCodePages_;

  std::string out_;
  std::string pendingBytes_;  // code-page bytes not yet converted (a multi-byte character may span escapes)
  int pendingCodePage_ = 1252;
  char16_t highSurrogate_ = 0;
  CodePageDecoder decoder_;
};

}  // namespace

bool IsRichText(std::string_view text) {
  if (text.size() < 5 || text[0] != '{' || text[1] != '\\') return false;
  for (int i = 0; i < 3; ++i) {
    const char c = static_cast<char>(text[2 + i] | 0x20);
    if (c != "rtf"[i]) return false;
  }
  return true;
}

std::string ReadRichText(std::string_view rtf) {
  if (!IsRichText(rtf)) return std::string(rtf);
  return Reader(rtf).Run();
}

}  // namespace platform

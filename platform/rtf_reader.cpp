// A one-pass RTF reader that keeps the document's text and, when asked, its
// formatted document (paragraphs, runs, list items). It walks the input once
// with an explicit group stack, so neither deep nesting nor truncated input
// can make it recurse, loop or fail.
#include "platform/rtf_reader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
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
  kColorTable, // the colour table: read for \cf
  kFieldInstruction,  // a field's instruction: read for a hyperlink's address
  kUpr,        // \upr: an ANSI text dropped for its \ud Unicode twin
};

struct GroupState {
  Destination destination = Destination::kText;
  int unicodeSkip = 1;  // \ucN: fallback characters after each \uN
  int font = -1;        // -1: the document's default font
  bool bold = false, italic = false, underline = false;
  int color = 0;           // \cfN: an index into the colour table; 0 the automatic colour
  bool listText = false;   // inside \pntext or \listtext: a list item's marker
  std::string link;        // inside a hyperlink field: its address
};

// The address of a field instruction such as HYPERLINK "https://..." \o "tip";
// empty for any other field.
std::string HyperlinkAddress(const std::string& instruction) {
  std::size_t pos = instruction.find_first_not_of(" \t");
  if (pos == std::string::npos || instruction.compare(pos, 9, "HYPERLINK") != 0) return {};
  pos = instruction.find_first_not_of(' ', pos + 9);
  if (pos == std::string::npos) return {};
  std::string address;
  if (instruction[pos] == '"') {
    const std::size_t end = instruction.find('"', pos + 1);
    address = instruction.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
  } else {
    address = instruction.substr(pos, instruction.find(' ', pos) - pos);
  }
  return address.rfind("\\", 0) == 0 ? std::string() : address;  // a switch, not an address
}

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
  // With a document, the reader also builds the formatted document there.
  explicit Reader(std::string_view in, RichDocument* document = nullptr) : in_(in), document_(document) {}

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
    if (document_) {
      // The paragraph opened after the last paragraph mark counts only when
      // it holds something.
      if (!paragraph_.runs.empty() || paragraph_.list != RichListKind::kNone) EndParagraph();
    }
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
    if (document_) FlushBytes();  // the group's text in the group's format
    const bool wasListText = state_.listText;
    const bool wasInstruction = state_.destination == Destination::kFieldInstruction;
    state_ = stack_.back();
    stack_.pop_back();
    if (wasListText && !state_.listText) ListMarkerEnded();
    if (wasInstruction && state_.destination != Destination::kFieldInstruction) {
      // The field's result (a later group of the same field) shows the link.
      state_.link = HyperlinkAddress(instruction_);
      instruction_.clear();
    }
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
      case '\r': case '\n': ParagraphBreak(); break;  // a backslash before a line break is \par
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
    if (d != Destination::kText) return word != "fonttbl" && word != "colortbl" && IsSkippedDestination(word);
    if (word == "fonttbl") {
      d = Destination::kFontTable;
      return true;
    }
    if (word == "colortbl") {
      d = Destination::kColorTable;
      return true;
    }
    if (word == "fldinst" && document_) {
      d = Destination::kFieldInstruction;
      return true;
    }
    if (word == "pntext" || word == "listtext") {  // shown as text; a list item's marker
      state_.listText = true;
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
    if (state_.destination == Destination::kColorTable) {
      if (word == "red" || word == "green" || word == "blue") {
        const int shift = word == "red" ? 16 : word == "green" ? 8 : 0;
        const auto component = static_cast<std::uint32_t>(std::clamp(value, 0, 255));
        definingColor_ = (definingColor_.value_or(0) & ~(0xFFu << shift)) | (component << shift);
      }
      return;
    }
    if (word == "f") {
      state_.font = value;
      return;
    }
    if (CharacterFormat(word, hasParam, value)) return;
    if (word == "ilvl") {
      paragraphLevel_ = std::clamp(value, 0, 8);
      return;
    }
    if (word == "pard") {
      paragraphLevel_ = 0;
      return;
    }
    if (state_.destination != Destination::kText) return;
    if (word == "row" || word == "nestrow") {
      // A row ends its line; the last cell's separator gives way to it.
      FlushBytes();
      FlushSurrogate();
      if (!out_.empty() && out_.back() == '\t') out_.pop_back();
      out_ += '\n';
      if (document_) {
        if (!paragraph_.runs.empty() && !paragraph_.runs.back().text.empty() &&
            paragraph_.runs.back().text.back() == '\t') {
          paragraph_.runs.back().text.pop_back();
          if (paragraph_.runs.back().text.empty()) paragraph_.runs.pop_back();
        }
        EndParagraph();
      }
      return;
    }
    if (word == "par" || word == "sect" || word == "page" || word == "column") {
      ParagraphBreak();
      return;
    }
    if (const char* text = SymbolText(word)) Text(text);
  }

  // Character formatting words; true when the word was one.
  bool CharacterFormat(std::string_view word, bool hasParam, int value) {
    const bool on = !hasParam || value != 0;
    if (word == "plain") {
      BeforeFormatChange();
      state_.font = -1;
      state_.bold = state_.italic = state_.underline = false;
      state_.color = 0;
      return true;
    }
    if (word == "b" || word == "i" || word == "cf") {
      BeforeFormatChange();
      if (word == "b") state_.bold = on;
      if (word == "i") state_.italic = on;
      if (word == "cf") state_.color = std::max(0, value);
      return true;
    }
    // \ul, \uld, \uldb, \ulw, \ulwave ... underline; \ul0 and \ulnone end it;
    // \ulc (the underline's colour) leaves it.
    if (word.size() >= 2 && word.substr(0, 2) == "ul" && word != "ulc") {
      BeforeFormatChange();
      state_.underline = word != "ulnone" && on;
      return true;
    }
    return false;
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
    if (state_.destination == Destination::kFieldInstruction) {
      instruction_ += static_cast<char>(c);
      return;
    }
    if (state_.destination == Destination::kColorTable) {
      if (c == ';') {  // an entry ends; one without components is the automatic colour
        colors_.push_back(definingColor_);
        definingColor_.reset();
      }
      return;
    }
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
    if (state_.destination == Destination::kFieldInstruction) {
      instruction_ += utf8;  // escaped characters of the instruction
      return;
    }
    if (!Showing()) return;
    FlushBytes();
    FlushSurrogate();
    Emit(utf8);
  }

  // Shown text: to the plain text and, with a document, to the current
  // paragraph in the current format (or to the list marker).
  void Emit(std::string_view utf8) {
    out_ += utf8;
    if (!document_) return;
    if (state_.listText) {
      listMarker_ += utf8;
      return;
    }
    paragraph_.Append(utf8, CurrentFormat());
  }

  void ParagraphBreak() {
    if (!Showing()) return;
    FlushBytes();
    FlushSurrogate();
    out_ += '\n';
    if (document_ && !state_.listText) EndParagraph();
  }

  void EndParagraph() {
    paragraph_.listLevel = paragraph_.list == RichListKind::kNone ? 0 : paragraphLevel_;
    document_->paragraphs.push_back(std::move(paragraph_));
    paragraph_ = RichParagraph();
  }

  // A list marker group closed: its text makes the paragraph a list item.
  void ListMarkerEnded() {
    if (!document_) return;
    std::string marker;
    for (char c : listMarker_)
      if (c != '\t' && c != ' ') marker += c;
    listMarker_.clear();
    if (marker.empty()) return;
    const bool digit = std::any_of(marker.begin(), marker.end(), [](char c) { return IsDigit(c); });
    const bool numbered = digit || (marker.size() >= 2 && (marker.back() == '.' || marker.back() == ')'));
    paragraph_.list = numbered ? RichListKind::kNumber : RichListKind::kBullet;
  }

  // Text read before a format change keeps the format it was read in.
  void BeforeFormatChange() {
    if (document_) FlushBytes();
  }

  RichTextFormat CurrentFormat() const {
    RichTextFormat format;
    format.bold = state_.bold;
    format.italic = state_.italic;
    format.underline = state_.underline;
    if (state_.color > 0 && static_cast<std::size_t>(state_.color) < colors_.size())
      format.color = colors_[static_cast<std::size_t>(state_.color)];
    format.link = state_.link;
    return format;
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
        EmitCodePoint(cp);
      } else {
        EmitCodePoint(0xFFFD);
      }
      return;
    }
    FlushSurrogate();
    EmitCodePoint(unit);
  }

  void EmitCodePoint(char32_t cp) {
    std::string utf8;
    AppendUtf8(cp, utf8);
    Emit(utf8);
  }

  void FlushBytes() {
    if (pendingBytes_.empty()) return;
    std::string utf8;
    decoder_.AppendUtf8(pendingCodePage_, pendingBytes_, utf8);
    pendingBytes_.clear();
    Emit(utf8);
  }

  // A high surrogate without its low half shows as a replacement character.
  void FlushSurrogate() {
    if (highSurrogate_ == 0) return;
    highSurrogate_ = 0;
    EmitCodePoint(0xFFFD);
  }

  std::string_view in_;
  RichDocument* document_;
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
  std::vector<std::optional<std::uint32_t>> colors_;  // the colour table; none for an automatic entry
  std::optional<std::uint32_t> definingColor_;

  // The formatted document under way (with a document only).
  RichParagraph paragraph_;
  std::string listMarker_;
  int paragraphLevel_ = 0;
  std::string instruction_;  // the field instruction being read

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

RichDocument ReadRichDocument(std::string_view rtf) {
  if (!IsRichText(rtf)) return RichDocumentFromPlainText(rtf);
  RichDocument document;
  Reader(rtf, &document).Run();
  return document;
}

}  // namespace platform

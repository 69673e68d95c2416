#include "app/search_text.h"

#include <algorithm>

#include "platform/code_page.h"

namespace app {
namespace {

// One code point from UTF-8 at `pos` (advanced past it); 0xFFFD for a byte
// that starts no valid sequence.
char32_t Next(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(pos);
  if (first < 0x80) {
    ++pos;
    return first;
  }
  int length = first >= 0xF0 && first < 0xF8 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 && first < 0xE0 ? 2 : 0;
  if (first >= 0xF8) length = 0;
  if (length == 0 || pos + static_cast<std::size_t>(length) > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = first & (0xFF >> (length + 1));
  for (int i = 1; i < length; ++i) {
    const unsigned char c = byte(pos + static_cast<std::size_t>(i));
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  pos += static_cast<std::size_t>(length);
  return cp;
}

// Latin-1 letters U+00C0..U+00FF without accents ("" for the two signs).
constexpr const char* kLatin1[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "y"};

// Latin Extended-A, U+0100..U+017F: the base letter of each run.
struct Run {
  char32_t last;
  const char* base;
};
constexpr Run kLatinA[] = {{0x105, "a"}, {0x10D, "c"}, {0x111, "d"}, {0x11B, "e"}, {0x123, "g"}, {0x127, "h"},
                           {0x131, "i"}, {0x133, "ij"}, {0x135, "j"}, {0x138, "k"}, {0x142, "l"}, {0x14B, "n"},
                           {0x151, "o"}, {0x153, "oe"}, {0x159, "r"}, {0x161, "s"}, {0x167, "t"}, {0x173, "u"},
                           {0x175, "w"}, {0x178, "y"}, {0x17E, "z"}, {0x17F, "s"}};

char32_t GreekBase(char32_t cp) {
  switch (cp) {
    case 0x386: case 0x3AC: return 0x3B1;
    case 0x388: case 0x3AD: return 0x3B5;
    case 0x389: case 0x3AE: return 0x3B7;
    case 0x38A: case 0x3AF: case 0x3CA: case 0x390: case 0x3AA: return 0x3B9;
    case 0x38C: case 0x3CC: return 0x3BF;
    case 0x38E: case 0x3CD: case 0x3CB: case 0x3B0: case 0x3AB: return 0x3C5;
    case 0x38F: case 0x3CE: return 0x3C9;
    case 0x3C2: return 0x3C3;
    default: break;
  }
  if (cp >= 0x391 && cp <= 0x3A9) return cp + 0x20;
  return cp;
}

// Appends the folded form of one code point: its letters, or one blank for a
// separator.
void Fold(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    if (cp >= 'A' && cp <= 'Z') out += static_cast<char>(cp + 32);
    else if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9')) out += static_cast<char>(cp);
    else out += ' ';
    return;
  }
  if (cp < 0xC0 || cp == 0xFFFD || (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x3000 && cp <= 0x303F)) {
    // Latin-1's signs, general punctuation: separators. Superscript digits
    // and ª º stay separators too.
    out += ' ';
    return;
  }
  if (cp <= 0xFF) {
    const char* base = kLatin1[cp - 0xC0];
    out += *base ? base : " ";
    return;
  }
  if (cp <= 0x17F) {
    for (const Run& run : kLatinA)
      if (cp <= run.last) {
        out += run.base;
        return;
      }
  }
  switch (cp) {
    case 0x192: out += 'f'; return;
    case 0x218: case 0x219: out += 's'; return;
    case 0x21A: case 0x21B: out += 't'; return;
    default: break;
  }
  if (cp >= 0x386 && cp <= 0x3CE) {
    platform::AppendUtf8(GreekBase(cp), out);
    return;
  }
  if (cp >= 0x410 && cp <= 0x42F) cp += 0x20;                      // Cyrillic capitals
  else if (cp >= 0x400 && cp <= 0x40F) cp += 0x50;                 // Ѐ..Џ
  if (cp == 0x451 || cp == 0x450) cp = 0x435;                      // ё, ѐ: е
  platform::AppendUtf8(cp, out);
}

bool IsWordByte(char c) { return c != ' '; }

std::vector<std::string> SplitFolded(const std::string& folded) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < folded.size()) {
    while (i < folded.size() && !IsWordByte(folded[i])) ++i;
    std::size_t start = i;
    while (i < folded.size() && IsWordByte(folded[i])) ++i;
    if (i > start) words.emplace_back(folded.substr(start, i - start));
  }
  return words;
}

}  // namespace

std::string FoldText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) Fold(Next(text, pos), out);
  return out;
}

std::vector<std::string> SearchWords(std::string_view text) { return SplitFolded(FoldText(text)); }

std::vector<std::string> SearchQuery::AllWords() const {
  std::vector<std::string> words;
  for (const auto& term : terms) words.insert(words.end(), term.begin(), term.end());
  return words;
}

SearchQuery ParseSearchQuery(std::string_view text) {
  SearchQuery query;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '"') {
      const std::size_t end = text.find('"', pos + 1);
      const std::string_view phrase =
          text.substr(pos + 1, end == std::string_view::npos ? std::string_view::npos : end - pos - 1);
      auto words = SearchWords(phrase);
      if (!words.empty()) query.terms.push_back(std::move(words));
      pos = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '"') ++end;
    if (end == pos) {
      ++pos;
      continue;
    }
    // A typed word that punctuation splits ("A-12") must keep its parts together.
    auto words = SearchWords(text.substr(pos, end - pos));
    if (!words.empty()) query.terms.push_back(std::move(words));
    pos = end;
  }
  return query;
}

bool MatchesQuery(const SearchQuery& query, const std::vector<std::string>& words) {
  for (const auto& term : query.terms) {
    if (term.size() > words.size()) return false;
    bool found = false;
    for (std::size_t i = 0; !found && i + term.size() <= words.size(); ++i)
      found = std::equal(term.begin(), term.end(), words.begin() + static_cast<std::ptrdiff_t>(i));
    if (!found) return false;
  }
  return true;
}

std::vector<std::pair<std::size_t, std::size_t>> MatchingSpans(std::string_view text,
                                                               const std::vector<std::string>& words) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t pos = 0;
  std::string word;
  std::size_t start = 0;
  auto close = [&](std::size_t end) {
    if (!word.empty() && std::find(words.begin(), words.end(), word) != words.end()) spans.emplace_back(start, end);
    word.clear();
  };
  while (pos < text.size()) {
    const std::size_t at = pos;
    std::string folded;
    Fold(Next(text, pos), folded);
    if (folded == " ") {
      close(at);
      continue;
    }
    if (word.empty()) start = at;
    word += folded;
  }
  close(text.size());
  return spans;
}

}  // namespace app

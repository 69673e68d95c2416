/*
 * Finds link-like words in plain text and reports their byte ranges. The text is split into words
 * at spaces, tabs and line breaks. Leading brackets and quotes are dropped from each word. A word
 * counts as a link when it starts with one of the heads, compared ignoring case. Trailing
 * punctuation is then trimmed. LinkAt reruns the whole scan on each call.
 */
#include "edit/text_links.h"

#include <array>

namespace text_links {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only the text is lower-cased, so every head must be written in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != head[i]) return false;
  }
  return true;
}

constexpr std::array<std::string_view, 6> kHeads = {"http://", "https://", "ftp://", "file:", "mailto:", "www."};

}  // namespace

std::vector<Link> FindLinks(std::string_view text) {
  std::vector<Link> links;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    std::string_view word = text.substr(i, end - i);
    // Opening brackets and quotes before the link are not part of it.
    std::size_t begin = i;
    while (!word.empty() && (word.front() == '(' || word.front() == '<' || word.front() == '"' || word.front() == '\'')) {
      word.remove_prefix(1);
      ++begin;
    }
    for (std::string_view head : kHeads) {
      if (!StartsWithNoCase(word, head)) continue;
      while (word.size() > head.size() &&
             (word.back() == ')' || word.back() == '>' || word.back() == '"' || word.back() == '\'' ||
              word.back() == '.' || word.back() == ',' || word.back() == ';'))
        word.remove_suffix(1);
      if (word.size() > head.size()) links.push_back({begin, begin + word.size(), std::string(word)});
      break;
    }
    // Scanning resumes after the whole word, so a link never spans a blank.
    i = end;
  }
  return links;
}

std::string LinkAt(std::string_view text, std::size_t offset) {
  for (const Link& link : FindLinks(text))
    if (offset >= link.begin && offset < link.end) return link.target;
  return {};
}

}  // namespace text_links

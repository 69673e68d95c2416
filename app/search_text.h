#pragma once
// The words of a search and of the texts it looks in. Texts are folded before
// they are compared: letters to lower case and without their accents (the
// Latin, Greek and Cyrillic letters of the code pages client files are kept
// in), so "Bestätigung", "BESTATIGUNG" and "bestatigung" are one word. A word
// is a run of letters and digits; everything else separates words.

#include <string>
#include <string_view>
#include <vector>

namespace app {

// The folded text of UTF-8 `text` (invalid bytes are separators).
std::string FoldText(std::string_view text);

// The folded words of UTF-8 `text`, in order.
std::vector<std::string> SearchWords(std::string_view text);

// What a user typed in the search box: every term must match. A term is one
// word, or a "quoted phrase" whose words must follow each other.
struct SearchQuery {
  std::vector<std::vector<std::string>> terms;  // each term's folded words
  bool Empty() const { return terms.empty(); }
  // The words of all terms (for highlighting), folded.
  std::vector<std::string> AllWords() const;
};

// Reads the search text: blanks separate terms, double quotes hold a phrase
// together (an unclosed quote runs to the end). Punctuation splits words the
// way the texts are split, so "A-12" is the phrase "a 12".
SearchQuery ParseSearchQuery(std::string_view text);

// True when the words of a text (SearchWords) hold every term of the query.
bool MatchesQuery(const SearchQuery& query, const std::vector<std::string>& words);

// The spans [begin, end) of UTF-8 `text` (byte offsets) whose folded word is
// one of `words`: what the results highlight.
std::vector<std::pair<std::size_t, std::size_t>> MatchingSpans(std::string_view text,
                                                               const std::vector<std::string>& words);

}  // namespace app

/*
 * Scans filter text into tokens and answers structural questions from them. Tokenize classifies
 * each position with ConstantCloser and the word and blank tests, and takes any other character as
 * a one-character symbol. MatchingParen, ParensBalance and SplitFilterTerms walk those tokens, so
 * parentheses and "&" inside constants never count. FindOutsideQuotes skips constants directly
 * with ConstantEnd.
 */
#include "store/filter_tokens.h"

#include <algorithm>
#include <cctype>

#include "xbase/expr/expression.h"

namespace filter_tokens {
namespace {

// The closing delimiter of a string constant opened by `c`, or 0.
char ConstantCloser(char c) {
  switch (c) {
    case '\'': return '\'';
    case '"': return '"';
    case '[': return ']';
    case '\x03': return '\x03';
    default: return 0;
  }
}

// Index just past the string constant that opens at `i` (the text's end when
// it is not closed).
std::size_t ConstantEnd(std::string_view text, std::size_t i) {
  // For 'ab' starting at 0, the closer is found at 3 and the end is 4.
  const std::size_t close = text.find(ConstantCloser(text[i]), i + 1);
  return close == std::string_view::npos ? text.size() : close + 1;
}

// '.' counts as a word character, so .T., 1.5 and a dotted name each come out as one word.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < text.size();) {
    Token token;
    token.offset = i;
    std::size_t end = i + 1;
    if (ConstantCloser(text[i]) != 0) {
      token.kind = Token::Kind::Constant;
      end = ConstantEnd(text, i);
    } else if (IsWordChar(text[i])) {
      token.kind = Token::Kind::Word;
      while (end < text.size() && IsWordChar(text[end])) ++end;
    } else if (IsBlank(text[i])) {
      token.kind = Token::Kind::Blank;
      while (end < text.size() && IsBlank(text[end])) ++end;
    }
    token.text = text.substr(i, end - i);
    tokens.push_back(token);
    i = end;
  }
  return tokens;
}

std::string_view ConstantContent(std::string_view constant) {
  if (constant.empty() || ConstantCloser(constant.front()) == 0) return constant;
  // A lone opener counts as unclosed, so "'" gives "" and "'ab" gives "ab".
  const bool closed = constant.size() >= 2 && constant.back() == ConstantCloser(constant.front());
  return constant.substr(1, constant.size() - (closed ? 2 : 1));
}

std::size_t FindOutsideQuotes(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty()) return std::string_view::npos;
  for (std::size_t i = from; i < text.size();) {
    // The match is tested before a constant is skipped, so a needle that begins with a delimiter
    // is found at a constant's opening.
    if (text.substr(i, needle.size()) == needle) return i;
    i = ConstantCloser(text[i]) != 0 ? ConstantEnd(text, i) : i + 1;
  }
  return std::string_view::npos;
}

std::size_t MatchingParen(std::string_view text, std::size_t open) {
  int depth = 0;
  for (const Token& token : Tokenize(text.substr(open))) {
    if (token.text == "(") ++depth;
    // `open` must point at "(". The first token then raises depth to 1, and the ")" that brings it
    // back to 0 is the match.
    if (token.text == ")" && --depth == 0) return open + token.offset;
  }
  return std::string_view::npos;
}

bool ParensBalance(std::string_view text) {
  int depth = 0;
  for (const Token& token : Tokenize(text)) {
    if (token.text == "(") ++depth;
    // A ")" before its "(" fails at once, even if the totals would balance later.
    if (token.text == ")" && --depth < 0) return false;
  }
  return depth == 0;
}

std::vector<std::string_view> SplitFilterTerms(std::string_view text) {
  std::vector<std::string_view> terms;
  if (text.empty()) return terms;
  int depth = 0;
  std::size_t start = 0;
  for (const Token& token : Tokenize(text)) {
    if (token.text == "(") ++depth;
    // A stray ")" at depth 0 is ignored rather than making depth negative. Terms keep their
    // blanks: "a=1 & (b=2 & c=3)" gives "a=1 " and " (b=2 & c=3)".
    if (token.text == ")" && depth > 0) --depth;
    if (token.text == "&" && depth == 0) {
      terms.push_back(text.substr(start, token.offset - start));
      start = token.offset + 1;
    }
  }
  terms.push_back(text.substr(start));
  return terms;
}

std::string QuoteFilterValue(std::string_view value) {
  if (value.find('\'') == std::string_view::npos) return "'" + std::string(value) + "'";
  // A typed text cannot hold the control character the engine uses as its
  // last delimiter; dropping it means quoting always succeeds.
  std::string text(value);
  text.erase(std::remove(text.begin(), text.end(), '\x03'), text.end());
  return xbase::QuoteString(text);
}

std::string UnquoteFilterValue(std::string_view value) {
  // The first constant must span the whole value and be closed; "'a'+'b'" fails this test and
  // takes the loose path.
  if (!value.empty() && ConstantCloser(value.front()) != 0 && ConstantEnd(value, 0) == value.size() &&
      value.size() >= 2 && value.back() == ConstantCloser(value.front())) {
    return std::string(ConstantContent(value));
  }
  if (!value.empty() && (value.back() == '\'' || value.back() == '"')) value.remove_suffix(1);
  if (!value.empty() && (value.front() == '\'' || value.front() == '"')) value.remove_prefix(1);
  return std::string(value);
}

}  // namespace filter_tokens

#pragma once
// The one reader of filter text: where string constants begin and end, how a
// filter splits into terms, how a term's value is quoted and unquoted, and
// how words are found outside constants. The filter editor, the expansion
// and type rewrite applied for a grid, and the values a new issue takes from
// its filter all read filter text through here, so that they agree on what
// a filter says.
//
// String constants are written '...', "...", [...] or between two \x03
// characters (the engine's forms); an unclosed constant runs to the end.
// Nothing inside a constant is ever syntax: not "&", not a parenthesis, not a
// placeholder inside a longer text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace filter_tokens {

struct Token {
  enum class Kind {
    Constant,  // a string constant, delimiters included
    Word,      // letters, digits, "_" and "." (field names, functions, .T.)
    Blank,     // a run of blanks
    Symbol,    // any other single character
  };
  Kind kind = Kind::Symbol;
  std::string_view text;  // a view into the tokenized text
  std::size_t offset = 0;
};

// The tokens of `text`, covering it whole and in order.
std::vector<Token> Tokenize(std::string_view text);

// The text of a constant without its delimiters (any other token unchanged).
std::string_view ConstantContent(std::string_view constant);

// Position of the first `needle` in `text` at or after `from`, outside
// string constants, or npos.
std::size_t FindOutsideQuotes(std::string_view text, std::string_view needle, std::size_t from = 0);

// Index of the ")" that closes the "(" at `open`, outside constants; npos
// when it is never closed.
std::size_t MatchingParen(std::string_view text, std::size_t open);

// True when every parenthesis outside constants is closed, in order.
bool ParensBalance(std::string_view text);

// Splits a filter at each "&" outside string constants and parentheses, so
// that a parenthesised group is one term. An empty text gives no terms.
std::vector<std::string_view> SplitFilterTerms(std::string_view text);

// Quotes a value for a filter term. Values without an apostrophe keep the
// plain '...' form; others get the engine's quoting ("...", [...]), so that
// typed text can never end the constant early and change the filter.
std::string QuoteFilterValue(std::string_view value);

// A term's value without its quotes: a whole constant ('..', "..", [..],
// \x03..\x03) gives its content; otherwise one leading and one trailing ' or
// " are each removed when present (the loose reading of older filters).
std::string UnquoteFilterValue(std::string_view value);

}  // namespace filter_tokens

/*
 * Turns expression text into a vector of tokens that always ends with one End token, after first
 * rejecting any text that is not valid UTF-8. Tokenize scans left to right, skips blanks and picks
 * a token by its first character: a delimited string, a dot word such as .AND., a number, an ASCII
 * name, or a one- or two-character operator. MatchDotWord is used both for a token that starts
 * with a dot and inside a number, so a dot that opens an operator ends the number before it.
 * Describe renders a token for the parser's error messages.
 */
#include "xbase/expr/expr_lexer.h"

#include <cstdio>

#include "xbase/base/code_page.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_text.h"

namespace xbase::expr {
namespace {

// Names are ASCII whatever the locale: field names of xBase tables are.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// `index` counts from 0 and the message counts from 1, so index 4 reads "at position 5".
[[noreturn]] void Fail(const std::string& what, std::size_t index) {
  throw Error(kErrExpression, what + " at position " + std::to_string(index + 1));
}

// ".AND." and friends; `i` is at the first dot. Returns the length matched or 0.
std::size_t MatchDotWord(std::string_view s, std::size_t i, Tok& kind) {
  // Each slice is upper-cased before comparing, so ".and." and ".y." match as well.
  static constexpr struct { std::string_view word; Tok kind; } kWords[] = {
      {".AND.", Tok::And}, {".OR.", Tok::Or}, {".NOT.", Tok::Not},
      {".T.", Tok::True},  {".F.", Tok::False}, {".Y.", Tok::True}, {".N.", Tok::False},
  };
  for (const auto& w : kWords) {
    // Skips words longer than the rest of the text; callers keep `i` below s.size(), so the
    // subtraction cannot wrap.
    if (s.size() - i < w.word.size()) continue;
    if (Upper(s.substr(i, w.word.size())) == w.word) {
      kind = w.kind;
      return w.word.size();
    }
  }
  return 0;
}

}  // namespace

std::vector<Token> Tokenize(std::string_view s) {
  // Expressions arrive as UTF-8; broken text is a fault of its encoding, not
  // of its syntax.
  if (const std::size_t bad = FirstInvalidUtf8(s); bad != std::string_view::npos) {
    throw Error(kErrCodePage, "the expression is not valid UTF-8 at position " + std::to_string(bad + 1));
  }
  std::vector<Token> out;
  std::size_t i = 0;
  // Every token stores its start index plus one; the text defaults to empty, which is what End
  // gets.
  auto push = [&out](Tok kind, std::size_t at, std::string text = {}) {
    out.push_back(Token{kind, std::move(text), static_cast<int>(at) + 1});
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    // There are no escapes: '[' closes at the next ']', and each other delimiter closes at its own
    // next occurrence, so a string cannot contain its own closing delimiter. The bytes in between
    // are kept as they are.
    if (c == '\'' || c == '"' || c == '[' || c == '\x03') {
      const char close = c == '[' ? ']' : c;
      const std::size_t end = s.find(close, i + 1);
      if (end == std::string_view::npos) Fail("unterminated string starting", start);
      push(Tok::String, start, std::string(s.substr(i + 1, end - i - 1)));
      i = end + 1;
      continue;
    }
    // A dot that starts no dot word falls through to the number test below, as in ".5".
    if (c == '.') {
      Tok kind{};
      if (const std::size_t n = MatchDotWord(s, i, kind)) {
        push(kind, start, std::string(s.substr(i, n)));
        i += n;
        continue;
      }
    }
    // A number takes at most one point. "12.5.3" gives "12.5", then ".3" as a second number.
    // "1.AND." gives "1" and then the operator.
    if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      bool point = false;
      while (i < s.size() && (IsDigit(s[i]) || (s[i] == '.' && !point))) {
        if (s[i] == '.') {
          // "1.AND." : the dot belongs to the operator, not the number.
          Tok kind{};
          if (MatchDotWord(s, i, kind)) break;
          point = true;
        }
        ++i;
      }
      push(Tok::Number, start, std::string(s.substr(start, i - start)));
      continue;
    }
    // Names are ASCII only, so a byte of a non-ASCII letter reaches the default case below and
    // fails.
    if (IsNameStart(c)) {
      while (i < s.size() && IsNameChar(s[i])) ++i;
      push(Tok::Name, start, std::string(s.substr(start, i - start)));
      continue;
    }
    // At the end of the text `next` is '\0', so none of the two-character forms match.
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    Tok kind{};
    std::size_t len = 1;
    switch (c) {
      case '+': kind = Tok::Plus; break;
      case '-':
        if (next == '>') { kind = Tok::Arrow; len = 2; } else { kind = Tok::Minus; }
        break;
      case '*':
        if (next == '*') { kind = Tok::Power; len = 2; } else { kind = Tok::Star; }
        break;
      case '/': kind = Tok::Slash; break;
      case '%': kind = Tok::Percent; break;
      case '^': kind = Tok::Power; break;
      case '=':
        if (next == '=') { kind = Tok::ExactEq; len = 2; } else { kind = Tok::Eq; }
        break;
      case '#': kind = Tok::Ne; break;
      case '!':
        if (next == '=') { kind = Tok::Ne; len = 2; } else { kind = Tok::Not; }
        break;
      case '<':
        if (next == '>') { kind = Tok::Ne; len = 2; }
        else if (next == '=') { kind = Tok::Le; len = 2; }
        else { kind = Tok::Lt; }
        break;
      case '>':
        if (next == '=') { kind = Tok::Ge; len = 2; } else { kind = Tok::Gt; }
        break;
      case '$': kind = Tok::Dollar; break;
      case '&': kind = Tok::And; break;
      case '|': kind = Tok::Or; break;
      case '(': kind = Tok::LParen; break;
      case ')': kind = Tok::RParen; break;
      case ',': kind = Tok::Comma; break;
      // A printable ASCII character is quoted in the message; any other byte is shown as two hex
      // digits, since it may be only part of a multi-byte character.
      default: {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) Fail(std::string("unexpected character '") + c + "'", start);
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", b);
        Fail(std::string("unexpected character ") + hex, start);
      }
    }
    push(kind, start, std::string(s.substr(start, len)));
    i += len;
  }
  // End sits one past the last character, so "unexpected end of expression" points just after the
  // text.
  push(Tok::End, s.size());
  return out;
}

// A string token is named by its kind, not its bytes; every other token shows its text as written,
// in quotes.
std::string Describe(const Token& token) {
  switch (token.kind) {
    case Tok::End: return "end of expression";
    case Tok::String: return "a string";
    default: return "'" + token.text + "'";
  }
}

}  // namespace xbase::expr

#pragma once
// Splits expression text into tokens. Positions count characters from 1.

#include <string>
#include <string_view>
#include <vector>

namespace xbase::expr {

enum class Tok {
  End,
  Number,      // text: the digits as written
  String,      // text: the bytes between the delimiters (still UTF-8)
  True,        // .T. .Y.
  False,       // .F. .N.
  Name,        // text: as written
  And,         // .AND. &
  Or,          // .OR. |
  Not,         // .NOT. !
  Plus, Minus, Star, Slash, Percent, Power,  // + - * / % ^ **
  Eq, ExactEq, Ne, Lt, Le, Gt, Ge,  // = == <> # != < <= > >=
  Dollar,      // $
  LParen, RParen, Comma,
  Arrow,       // ->
};

struct Token {
  Tok kind = Tok::End;
  std::string text;
  int position = 0;  // first character, from 1
};

// Throws Error(kErrExpression) for an unterminated string or a character
// that starts no token, Error(kErrCodePage) for text that is not UTF-8.
std::vector<Token> Tokenize(std::string_view text);

// How a token reads in an error message ("'+'", "'statuz'", "end of expression").
std::string Describe(const Token& token);

}  // namespace xbase::expr

/*
 * Works on filter text through the shared tokenizer, so quoted constants are respected. It splits
 * and joins the stored simple and additional parts, and expands a stored filter into the text a
 * grid receives. ExpandViewFilter substitutes XDOC and XME token by token and turns
 * assignedto='XME' into an isassigned call. It then passes the whole result through
 * RewriteTypeConditions, so type equalities in any part become ISSUETYPE calls.
 * CurrentFilterContext supplies the user and document values from the host frame.
 */
#include "custom/filter_text.h"

#include <algorithm>

#include "custom/text_compare.h"
#include "custom/views.h"
#include "host/main_frame.h"
#include "platform/guid.h"
#include "xbase/base/error.h"
#include "xbase/expr/expression.h"

namespace custom {
namespace {

using filter_tokens::Token;
using filter_tokens::Tokenize;

// Index of the next token at or after `i` that is not blank, or tokens.size().
std::size_t NextSolid(const std::vector<Token>& tokens, std::size_t i) {
  while (i < tokens.size() && tokens[i].kind == Token::Kind::Blank) ++i;
  return i;
}

// Whether the token is the placeholder: a whole word, or a constant whose
// whole content it is.
bool IsPlaceholder(const Token& token, std::string_view placeholder) {
  // Comparison is exact: a word or constant reading "xme" is not a placeholder.
  if (token.kind == Token::Kind::Word) return token.text == placeholder;
  return token.kind == Token::Kind::Constant && filter_tokens::ConstantContent(token.text) == placeholder;
}

}  // namespace

std::string NotStartedTerm() { return "(" + std::string(kNotStartedFilter) + ")"; }

StoredFilterParts SplitStoredFilter(std::string_view filter) {
  // The group must close at the last non-blank character, so blanks after the final ")" still
  // count as the end.
  const std::size_t end = TrimRight(filter).size();
  // Each "&(" outside quotes is tried in turn. Example: in "a&(b)&(c)" the "&(" at 1 closes at 4,
  // not the end, so the one at 5 is taken, giving simple "a&(b)" and additional "c".
  for (std::size_t pos = FindOutsideQuotes(filter, "&("); pos != std::string_view::npos;
       pos = FindOutsideQuotes(filter, "&(", pos + 1)) {
    const std::size_t close = filter_tokens::MatchingParen(filter, pos + 1);
    if (close == std::string_view::npos || close + 1 != end) continue;
    // The editor's own last term is no additional part.
    if (filter.substr(pos + 1, close - pos) == NotStartedTerm()) break;
    return {std::string(filter.substr(0, pos)), std::string(filter.substr(pos + 2, close - pos - 2))};
  }
  if (filter_tokens::ParensBalance(filter)) return {std::string(filter), {}};
  const std::size_t first = FindOutsideQuotes(filter, "&(");
  const std::size_t last = filter.rfind(')');
  // Example of unbalanced text: "a&(b)(" has first 1 and last 4, giving simple "a" and additional
  // "b".
  if (first != std::string_view::npos && last != std::string_view::npos && last > first + 1) {
    return {std::string(filter.substr(0, first)), std::string(filter.substr(first + 2, last - first - 2))};
  }
  return {std::string(filter), {}};
}

std::string ComposeStoredFilter(std::string_view simple, std::string_view additional) {
  // Blank means whitespace only. The part that is kept is returned untrimmed.
  if (Trim(additional).empty()) return std::string(simple);
  if (Trim(simple).empty()) return std::string(additional);
  std::string out(simple);
  out += "&(";
  out += additional;
  out += ')';
  return out;
}

std::string RewriteTypeConditions(std::string_view text) {
  const std::vector<Token> tokens = Tokenize(text);
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Token::Kind::Word && EqualsNoCase(tokens[i].text, "type")) {
      const std::size_t eq = NextSolid(tokens, i + 1);
      // value stays tokens.size() unless "=" follows the word; blanks are allowed on either side
      // of the "=".
      const std::size_t value = eq < tokens.size() && tokens[eq].text == "=" ? NextSolid(tokens, eq + 1) : tokens.size();
      // Only an equality with a constant has a single type to test; anything
      // else ("type<>'RN'") is kept as written.
      if (value < tokens.size() && tokens[value].kind == Token::Kind::Constant) {
        out += "ISSUETYPE(";
        out += tokens[value].text;
        out += ')';
        // Skipping to the constant drops the word, the "=" and the blanks between them. Example:
        // "type = 'RN'" becomes "ISSUETYPE('RN')".
        i = value;
        continue;
      }
    }
    out += tokens[i].text;
  }
  return out;
}

std::string ExpandViewFilter(std::string_view filter, const FilterContext& context) {
  // The id is lower-cased once and used both in the isassigned call and for bare XME replacements.
  const std::string user = ToLower(context.currentUserId);
  const std::vector<Token> tokens = Tokenize(filter);
  std::string text;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    // Without the host, XDOC tokens fall through to the last branch and are copied unchanged.
    if (context.hostAvailable && IsPlaceholder(token, kCurrentDocumentPlaceholder)) {
      // A bare word gets the document id as it is; a quoted 'XDOC' gets the id quoted again by
      // QuoteFilterValue.
      text += token.kind == Token::Kind::Word ? context.selectedDocument : QuoteFilterValue(context.selectedDocument);
      continue;
    }
    if (token.kind == Token::Kind::Word && EqualsNoCase(token.text, "assignedto")) {
      const std::size_t eq = NextSolid(tokens, i + 1);
      const std::size_t value = eq < tokens.size() && tokens[eq].text == "=" ? NextSolid(tokens, eq + 1) : tokens.size();
      // Only a constant placeholder qualifies here. assignedto=XME with a bare word falls to the
      // XME branch and becomes a plain comparison with the id.
      if (value < tokens.size() && tokens[value].kind == Token::Kind::Constant &&
          IsPlaceholder(tokens[value], kCurrentUserPlaceholder)) {
        // This is the two-argument form, so an issue assigned to Everyone or to one of the user's
        // groups also matches.
        text += "isassigned(" + QuoteFilterValue(user) + ",assignedto)";
        i = value;
        continue;
      }
    }
    if (IsPlaceholder(token, kCurrentUserPlaceholder)) {
      text += token.kind == Token::Kind::Word ? user : QuoteFilterValue(user);
      continue;
    }
    text += token.text;
  }
  // Rewriting runs last, over the already expanded text.
  return RewriteTypeConditions(text);
}

FilterContext CurrentFilterContext() {
  FilterContext context;
  host::CProcessDockFrame* frame = host::GetHostFrame();
  // With no frame, hostAvailable stays false and the user and document stay empty.
  if (frame == nullptr) return context;
  context.hostAvailable = true;
  context.currentUserId = frame->GetCurrentUserId();
  const std::vector<platform::Guid> selected = frame->GetSelectedDocuments();
  // Only the first selected document is used.
  if (!selected.empty()) context.selectedDocument = platform::GUIDtoBase64A(selected.front());
  return context;
}

}  // namespace custom

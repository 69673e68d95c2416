#include "custom/filter_text.h"

#include <algorithm>

#include "custom/text_compare.h"
#include "host/main_frame.h"
#include "platform/guid.h"
#include "xbase/error.h"
#include "xbase/expression.h"

namespace custom {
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
std::size_t SkipConstant(std::string_view text, std::size_t i) {
  const std::size_t close = text.find(ConstantCloser(text[i]), i + 1);
  return close == std::string_view::npos ? text.size() : close + 1;
}

// Index of the ")" that closes the "(" at `open`, outside constants; npos
// when it is never closed.
std::size_t MatchingParen(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size();) {
    const char c = text[i];
    if (ConstantCloser(c) != 0) {
      i = SkipConstant(text, i);
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return i;
    ++i;
  }
  return std::string_view::npos;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

std::string RewriteTerm(std::string_view term) {
  if (!StartsWithNoCase(term, "type")) return std::string(term);
  const std::size_t eq = term.find('=');
  // A type term without "=" ("type<>'RN'") has no single value to test; it is
  // kept as the user wrote it.
  if (eq == std::string_view::npos) return std::string(term);
  std::string out = "ISSUETYPE(";
  out += term.substr(eq + 1);
  out += ')';
  return out;
}

}  // namespace

std::size_t FindOutsideQuotes(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty()) return std::string_view::npos;
  for (std::size_t i = from; i < text.size();) {
    if (text.substr(i, needle.size()) == needle) return i;
    if (ConstantCloser(text[i]) != 0) {
      i = SkipConstant(text, i);
      continue;
    }
    ++i;
  }
  return std::string_view::npos;
}

std::vector<std::string_view> SplitFilterTerms(std::string_view text) {
  std::vector<std::string_view> terms;
  if (text.empty()) return terms;
  std::size_t start = 0;
  for (;;) {
    const std::size_t amp = FindOutsideQuotes(text, "&", start);
    if (amp == std::string_view::npos) {
      terms.push_back(text.substr(start));
      return terms;
    }
    terms.push_back(text.substr(start, amp - start));
    start = amp + 1;
  }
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
  if (value.size() >= 2 && ((value.front() == '[' && value.back() == ']') ||
                            (value.front() == '\x03' && value.back() == '\x03'))) {
    return std::string(value.substr(1, value.size() - 2));
  }
  if (!value.empty() && (value.back() == '\'' || value.back() == '"')) value.remove_suffix(1);
  if (!value.empty() && (value.front() == '\'' || value.front() == '"')) value.remove_prefix(1);
  return std::string(value);
}

StoredFilterParts SplitStoredFilter(std::string_view filter) {
  const std::size_t end = TrimRight(filter).size();
  for (std::size_t pos = FindOutsideQuotes(filter, "&("); pos != std::string_view::npos;
       pos = FindOutsideQuotes(filter, "&(", pos + 1)) {
    const std::size_t close = MatchingParen(filter, pos + 1);
    if (close != std::string_view::npos && close + 1 == end) {
      return {std::string(filter.substr(0, pos)), std::string(filter.substr(pos + 2, close - pos - 2))};
    }
  }
  const std::size_t first = FindOutsideQuotes(filter, "&(");
  const std::size_t last = filter.rfind(')');
  if (first != std::string_view::npos && last != std::string_view::npos && last > first + 1) {
    return {std::string(filter.substr(0, first)), std::string(filter.substr(first + 2, last - first - 2))};
  }
  return {std::string(filter), {}};
}

std::string ComposeStoredFilter(std::string_view simple, std::string_view additional) {
  if (Trim(additional).empty()) return std::string(simple);
  if (Trim(simple).empty()) return std::string(additional);
  std::string out(simple);
  out += "&(";
  out += additional;
  out += ')';
  return out;
}

std::string RewriteTypeConditions(std::string_view text) {
  if (text.find("type") == std::string_view::npos) return std::string(text);
  std::string out;
  std::size_t start = 0;
  bool first = true;
  while (start <= text.size()) {
    const std::string_view rest = text.substr(start);
    if (!first) out += '&';
    first = false;
    if (rest.find("type") == std::string_view::npos) {
      out += rest;
      break;
    }
    const std::size_t amp = FindOutsideQuotes(text, "&", start);
    const std::string_view term =
        text.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    out += RewriteTerm(term);
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return out;
}

std::string ExpandViewFilter(std::string_view filter, const FilterContext& context) {
  std::string text(filter);
  if (context.hostAvailable) ReplaceAll(text, kCurrentDocumentPlaceholder, context.selectedDocument);
  ReplaceAll(text, "assignedto='XME'", "isassigned('XME',assignedto)");
  const std::string user = ToLower(context.currentUserId);
  ReplaceAll(text, "'XME'", QuoteFilterValue(user));
  ReplaceAll(text, kCurrentUserPlaceholder, user);
  if (text.empty() || text.find("type") == std::string::npos) return text;
  StoredFilterParts parts = SplitStoredFilter(text);
  if (parts.additional.empty()) return RewriteTypeConditions(text);
  return RewriteTypeConditions(parts.simple) + "&(" + RewriteTypeConditions(parts.additional) + ")";
}

FilterContext CurrentFilterContext() {
  FilterContext context;
  host::CProcessDockFrame* frame = host::GetHostFrame();
  if (frame == nullptr) return context;
  context.hostAvailable = true;
  context.currentUserId = frame->GetCurrentUserId();
  const std::vector<platform::Guid> selected = frame->GetSelectedDocuments();
  if (!selected.empty()) context.selectedDocument = platform::GUIDtoBase64A(selected.front());
  return context;
}

}  // namespace custom

#pragma once
// The text forms of view filters: terms joined by "&", the stored form that
// joins the simple part and the user's additional expression, the expansion
// of the placeholders XME and XDOC, and the rewrite of type conditions into
// ISSUETYPE calls, applied each time a filter is handed to a grid.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace custom {

// Placeholders a stored filter may hold.
inline constexpr std::string_view kCurrentUserPlaceholder = "XME";
inline constexpr std::string_view kCurrentDocumentPlaceholder = "XDOC";

// Position of the first `needle` in `text` outside string constants ('...',
// "..." and [...]), or npos.
std::size_t FindOutsideQuotes(std::string_view text, std::string_view needle, std::size_t from = 0);

// Splits a filter at each "&" outside string constants. An empty text gives
// no terms.
std::vector<std::string_view> SplitFilterTerms(std::string_view text);

// Quotes a value for a filter term. Values without an apostrophe keep the
// plain '...' form; others get the engine's quoting ("...", [...]), so that
// typed text can never end the constant early and change the filter.
std::string QuoteFilterValue(std::string_view value);

// Removes one enclosing pair of quotes from a term's value: a leading and a
// trailing ' or " are each removed when present; [...] is removed as a pair.
std::string UnquoteFilterValue(std::string_view value);

struct StoredFilterParts {
  std::string simple;      // built from the filter editor's choices
  std::string additional;  // typed by the user
};

// Splits a stored filter "simple&(additional)" into its parts. The additional
// part starts at the first "&(" outside string constants whose parenthesis
// closes at the end of the filter (else, for a filter whose parentheses do
// not balance, at the first "&(" and up to the last ")"). A filter without
// one is all simple part.
StoredFilterParts SplitStoredFilter(std::string_view filter);

// The stored form: only one part gives that part; both give "simple&(additional)".
std::string ComposeStoredFilter(std::string_view simple, std::string_view additional);

// Turns each term that starts with "type" (any case) and has an "=" into
// ISSUETYPE(value), so that a type condition also matches issues with several
// types. Other terms are kept; a text without "type" is returned unchanged.
std::string RewriteTypeConditions(std::string_view text);

// What a filter is expanded for.
struct FilterContext {
  // Whether the host frame answered; without it XDOC stays as it is.
  bool hostAvailable = false;
  // The current user's id as the host spells it.
  std::string currentUserId;
  // The Base64 id of the first document selected in the host; empty when none.
  std::string selectedDocument;
};

// The filter a grid receives for a stored filter:
// 1. XDOC becomes the selected document (empty when none), when the host answered;
// 2. assignedto='XME' becomes isassigned('XME',assignedto);
// 3. XME becomes the current user's id in lower case (a quoted 'XME' becomes
//    the id quoted safely);
// 4. type conditions are rewritten in each part (RewriteTypeConditions).
std::string ExpandViewFilter(std::string_view filter, const FilterContext& context);

// The context from the host frame: current user and first selected document.
FilterContext CurrentFilterContext();

}  // namespace custom

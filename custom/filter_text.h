#pragma once
// The text forms of view filters: terms joined by "&", the stored form that
// joins the simple part and the user's additional expression, the expansion
// of the placeholders XME and XDOC, and the rewrite of type conditions into
// ISSUETYPE calls, applied each time a filter is handed to a grid.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/filter_tokens.h"

namespace custom {

// Placeholders a stored filter may hold.
inline constexpr std::string_view kCurrentUserPlaceholder = "XME";
inline constexpr std::string_view kCurrentDocumentPlaceholder = "XDOC";

// Filter text is read by one tokenizer (store/filter_tokens.h).
using filter_tokens::FindOutsideQuotes;
using filter_tokens::QuoteFilterValue;
using filter_tokens::SplitFilterTerms;
using filter_tokens::UnquoteFilterValue;

// The form the filter editor writes for Not Started: a parenthesised group,
// so that a following "&" term applies to both alternatives.
std::string NotStartedTerm();

struct StoredFilterParts {
  std::string simple;      // built from the filter editor's choices
  std::string additional;  // typed by the user
};

// Splits a stored filter "simple&(additional)" into its parts. The additional
// part starts at the first "&(" outside string constants whose parenthesis
// closes at the end of the filter, unless that group is the editor's own Not
// Started term (NotStartedTerm). A filter whose parentheses balance and that
// has no such group is all simple part; one whose parentheses do not balance
// is split at the first "&(" and the last ")".
StoredFilterParts SplitStoredFilter(std::string_view filter);

// The stored form: only one part gives that part; both give "simple&(additional)".
std::string ComposeStoredFilter(std::string_view simple, std::string_view additional);

// Turns each comparison type='id' (the word "type" in any case, "=" and a
// string constant, outside constants) into ISSUETYPE('id'), so that a type
// condition also matches issues with several types, wherever it stands: in a
// term of its own or inside a group such as (type='RN'|type='CI'). The rest
// of the text is kept as it is.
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

// The filter a grid receives for a stored filter. A placeholder is a whole
// word outside constants or the whole content of a constant ('XME'); inside
// a longer typed value ('TAXMEMO') it is text and stays.
// 1. XDOC becomes the selected document (empty when none), when the host answered;
// 2. assignedto='XME' becomes isassigned('XME',assignedto);
// 3. XME becomes the current user's id in lower case (a quoted 'XME' becomes
//    the id quoted safely);
// 4. type conditions are rewritten (RewriteTypeConditions).
std::string ExpandViewFilter(std::string_view filter, const FilterContext& context);

// The context from the host frame: current user and first selected document.
FilterContext CurrentFilterContext();

}  // namespace custom

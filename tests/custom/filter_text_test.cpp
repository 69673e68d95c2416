/*
 * Tests the text helpers that sit between stored view filters and the filter engine. They split a
 * filter into &-separated terms while respecting quotes and parentheses. They quote typed values
 * with a delimiter the text does not contain, and split a stored filter into simple and additional
 * parts and join them again. They also rewrite type comparisons into ISSUETYPE calls and expand
 * the XME and XDOC placeholders from the context that CurrentFilterContext reads from the host
 * frame.
 */
#include "custom/filter_text.h"

#include <gtest/gtest.h>

#include "tests/support/fake_frame.h"

namespace {

using custom::ExpandViewFilter;
using custom::FilterContext;

TEST(FilterTerms, SplitOutsideStringConstants) {
  using V = std::vector<std::string_view>;
  // An empty filter gives no terms at all, not one empty term.
  EXPECT_EQ(custom::SplitFilterTerms(""), V{});
  EXPECT_EQ(custom::SplitFilterTerms("a=1&b=2"), (V{"a=1", "b=2"}));
  // Single quotes, double quotes and square brackets each delimit a constant, and an & inside any
  // of them does not split.
  EXPECT_EQ(custom::SplitFilterTerms("subject='R&D'&x=\"a&b\"&y=[c&d]"),
            (V{"subject='R&D'", "x=\"a&b\"", "y=[c&d]"}));
  // A parenthesised group is one term.
  EXPECT_EQ(custom::SplitFilterTerms("type='RN'&(status='N'|a=1&b=2)&priority='0'"),
            (V{"type='RN'", "(status='N'|a=1&b=2)", "priority='0'"}));
}

TEST(FilterValues, QuotedSoTypedTextCannotEscape) {
  // Single quotes are tried first. Double quotes are used when the text holds a single quote, and
  // brackets when it holds both kinds.
  EXPECT_EQ(custom::QuoteFilterValue("budget"), "'budget'");
  EXPECT_EQ(custom::QuoteFilterValue("o'brien"), "\"o'brien\"");
  EXPECT_EQ(custom::QuoteFilterValue("it's \"x\""), "[it's \"x\"]");
  for (const char* text : {"budget", "o'brien", "it's \"x\"", "  "}) {
    // Unquoting reverses quoting for each delimiter, and blank text keeps its spaces through the
    // round trip.
    EXPECT_EQ(custom::UnquoteFilterValue(custom::QuoteFilterValue(text)), text);
  }
}

TEST(StoredFilter, SplitAndCompose) {
  struct Case { const char* stored; const char* simple; const char* additional; };
  // Each case gives a stored filter and the simple and additional parts it must split into.
  for (const Case& c : {
           Case{"", "", ""},
           Case{"status<>'C'", "status<>'C'", ""},
           Case{"status<>'C'&(priority='0'|dueon<'2026-01-01')", "status<>'C'", "priority='0'|dueon<'2026-01-01'"},
           // An "&(" inside the simple part or inside a constant is not the separator.
           Case{"(status='N'|status=' ')&cleared=.F.&(x=1)", "(status='N'|status=' ')&cleared=.F.", "x=1"},
           Case{"subject='a&(b)'&cleared=.F.", "subject='a&(b)'&cleared=.F.", ""},
           Case{"cleared=.T.&(a=1&(b=2))", "cleared=.T.", "a=1&(b=2)"},
           // The editor's Not Started group is part of the simple filter,
           // wherever it stands, and nothing after it is lost.
           Case{"type='RN'&(status='N'|status=' ')&priority='0'", "type='RN'&(status='N'|status=' ')&priority='0'", ""},
           Case{"type='RN'&(status='N'|status=' ')", "type='RN'&(status='N'|status=' ')", ""},
           Case{"type='RN'&(status='N'|status=' ')&(x=1)", "type='RN'&(status='N'|status=' ')", "x=1"},
           // Unbalanced parentheses: the first "&(" up to the last ")".
           Case{"a=1&(b=2))&c=3", "a=1", "b=2)"},
       }) {
    const custom::StoredFilterParts parts = custom::SplitStoredFilter(c.stored);
    EXPECT_EQ(parts.simple, c.simple) << c.stored;
    EXPECT_EQ(parts.additional, c.additional) << c.stored;
  }
  // Composing adds the additional text in parentheses after & only when both parts are present;
  // either part alone is returned unchanged.
  EXPECT_EQ(custom::ComposeStoredFilter("", "x"), "x");
  EXPECT_EQ(custom::ComposeStoredFilter("s", "x"), "s&(x)");
  EXPECT_EQ(custom::ComposeStoredFilter("s", ""), "s");
}

TEST(RewriteTypeConditions, TypeTermsBecomeIssueTypeCalls) {
  struct Case { const char* in; const char* out; };
  // Only a field named type, in any case, compared with = to a single constant, is rewritten.
  // Other fields ending in type, <> comparisons and the word type inside a constant are left as
  // written.
  for (const Case& c : {
           Case{"status<>'C'", "status<>'C'"},
           Case{"type='RN'&status<>'C'", "ISSUETYPE('RN')&status<>'C'"},
           Case{"status<>'C'&Type='CI'&type='RN'", "status<>'C'&ISSUETYPE('CI')&ISSUETYPE('RN')"},
           // The field name in any case, with blanks around "=".
           Case{"type='RN'&TYPE = 'CI'", "ISSUETYPE('RN')&ISSUETYPE('CI')"},
           // Each type comparison on its own, also inside an OR group.
           Case{"status<>'C'&(type='RN'|type='CI')", "status<>'C'&(ISSUETYPE('RN')|ISSUETYPE('CI'))"},
           Case{"objecttype='RN'&ISSUETYPE('CI')", "objecttype='RN'&ISSUETYPE('CI')"},
           Case{"type='  '", "ISSUETYPE('  ')"},
           Case{"type<>'RN'", "type<>'RN'"},  // no single value to test
           Case{"subject='type'&a=1", "subject='type'&a=1"},
       }) {
    EXPECT_EQ(custom::RewriteTypeConditions(c.in), c.out) << c.in;
  }
}

TEST(ExpandViewFilter, PlaceholdersAndTypes) {
  const FilterContext ctx{true, "JDoe", "DocGuid22CharactersAAA"};
  EXPECT_EQ(ExpandViewFilter("type='RN'&status<>'C'", ctx), "ISSUETYPE('RN')&status<>'C'");
  // A plain assignedto='XME' comparison becomes an isassigned call, and the user id is
  // lower-cased.
  EXPECT_EQ(ExpandViewFilter("assignedto='XME'", ctx), "isassigned('jdoe',assignedto)");
  EXPECT_EQ(ExpandViewFilter("status<>'C'&cleared=.F.&isassigned('XME',assignedto)", ctx),
            "status<>'C'&cleared=.F.&isassigned('jdoe',assignedto)");
  EXPECT_EQ(ExpandViewFilter("docid='XDOC'", ctx), "docid='DocGuid22CharactersAAA'");
  // With the host available but no document selected, XDOC becomes empty text; without the host it
  // stays as written.
  EXPECT_EQ(ExpandViewFilter("docid='XDOC'", FilterContext{true, "jdoe", ""}), "docid=''");
  EXPECT_EQ(ExpandViewFilter("docid='XDOC'", FilterContext{false, "jdoe", ""}), "docid='XDOC'");
  EXPECT_EQ(ExpandViewFilter("type='RN'&(type='CI'|x=1)", ctx), "ISSUETYPE('RN')&(ISSUETYPE('CI')|x=1)");
  EXPECT_EQ(ExpandViewFilter("status<>'C'&(type='RN'|type='CI')", ctx),
            "status<>'C'&(ISSUETYPE('RN')|ISSUETYPE('CI'))");
  // Placeholders inside a longer typed value are text.
  EXPECT_EQ(ExpandViewFilter("subject='TAXMEMO'&desc=[XDOC list]", ctx), "subject='TAXMEMO'&desc=[XDOC list]");
  // A placeholder that is the whole constant is replaced and requoted in single quotes, whatever
  // delimiter it had before.
  EXPECT_EQ(ExpandViewFilter("subject=\"XME\"", ctx), "subject='jdoe'");
  // A user id holding a quote stays inside its constant.
  EXPECT_EQ(ExpandViewFilter("isassigned('XME',assignedto)", FilterContext{true, "O'Brien", ""}),
            "isassigned(\"o'brien\",assignedto)");
}

TEST(ExpandViewFilter, ContextFromTheHostFrame) {
  // With no main window set, the context reports that no host is available.
  EXPECT_FALSE(custom::CurrentFilterContext().hostAvailable);
  testing_support::FakeFrame frame;
  testing_support::ScopedMainWindow main(&frame);
  frame.currentUser = "JDoe";
  FilterContext ctx = custom::CurrentFilterContext();
  EXPECT_TRUE(ctx.hostAvailable);
  EXPECT_EQ(ctx.selectedDocument, "");
  platform::Guid g;
  g.bytes[0] = 1;
  // The expected selected document is g, the first entry, given as base64 text.
  frame.selectedDocuments = {g, platform::Guid{}};
  ctx = custom::CurrentFilterContext();
  EXPECT_EQ(ctx.selectedDocument, platform::GUIDtoBase64A(g));
  EXPECT_EQ(ctx.currentUserId, "JDoe");
}

}  // namespace

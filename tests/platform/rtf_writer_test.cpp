// The RTF writer: what it writes for each kind of text and format, and that
// our reader gives the same document back.
#include "platform/rtf_writer.h"

#include <gtest/gtest.h>

#include "platform/rtf_reader.h"
#include "tests/platform/rtf_test_text.h"

namespace platform {
namespace {

using rtf_test::Describe;

// Each helper builds a format with one attribute set and the rest left at their defaults.
RichTextFormat Bold() {
  RichTextFormat f;
  f.bold = true;
  return f;
}
RichTextFormat Italic() {
  RichTextFormat f;
  f.italic = true;
  return f;
}
RichTextFormat Underline() {
  RichTextFormat f;
  f.underline = true;
  return f;
}
RichTextFormat Colored(std::uint32_t rgb) {
  RichTextFormat f;
  f.color = rgb;
  return f;
}
RichTextFormat Red() { return Colored(0xFF0000u); }
RichTextFormat Linked(std::string address) {
  RichTextFormat f;
  f.underline = true;
  f.link = std::move(address);
  return f;
}
// The braced initialisers rely on member order: a run is text then format, and a paragraph is
// runs, list kind, then level.
RichTextRun R(std::string text, RichTextFormat format = {}) { return {std::move(text), format}; }

RichParagraph Para(std::vector<RichTextRun> runs, RichListKind list = RichListKind::kNone, int level = 0) {
  return {std::move(runs), list, level};
}

// Each case lists fragments that must appear in the written RTF and the plain text the reader must
// give back. The colour table starts with an empty entry, so the first colour is \cf1 and a
// repeated red reuses it.
TEST(RtfWriter, WritesEachKindOfTextAndFormat) {
  struct Case {
    const char* what;
    RichDocument document;
    int codePage;
    std::vector<const char*> written;  // each appears in the RTF
    const char* plain;                 // the reader's plain text of it
  } cases[] = {
      {"plain", {{Para({R("Hello")})}}, 1252, {"\\pard Hello\\par"}, "Hello\n"},
      {"bold", {{Para({R("a "), R("bold", Bold()), R(" b")})}}, 1252, {"a \\b bold\\b0  b\\par"}, "a bold b\n"},
      {"italic and underline",
       {{Para({R("i", Italic()), R("u", Underline())})}}, 1252, {"\\i i\\i0\\ul u\\par"}, "iu\n"},
      {"colour",
       {{Para({R("red", Red()), R("blue", Colored(0x0000FFu)), R("red", Red())})}}, 1252,
       {"{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}", "\\cf1 red\\cf2 blue\\cf1 red"}, "redbluered\n"},
      {"link",
       {{Para({R("see "), R("the policy", Linked("https://example.com/a?b=1&c={2}")), R(" now")})}}, 1252,
       {"see {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/a?b=1&c=\\{2\\}\" }}{\\fldrslt{\\ul the policy}}} now"},
       "see the policy now\n"},
      {"escapes", {{Para({R("a\\b{c}")})}}, 1252, {"a\\\\b\\{c\\}"}, "a\\b{c}\n"},
      {"tab and line", {{Para({R("a\tb\nc")})}}, 1252, {"a\\tab b\\line c"}, "a\tb\nc\n"},
      {"paragraphs", {{Para({R("one")}), Para({}), Para({R("three")})}}, 1252,
       {"one\\par\r\n\\pard \\par\r\n\\pard three\\par"}, "one\n\nthree\n"},
      {"code page 1252", {{Para({R("Café €")})}}, 1252, {"\\ansicpg1252", "\\fcharset0 ", "Caf\\'e9 \\'80"}, "Café €\n"},
      {"outside 1252", {{Para({R("Łódź")})}}, 1252, {"\\u321?\\'f3d\\u378?"}, "Łódź\n"},
      {"code page 1250", {{Para({R("Łódź")})}}, 1250, {"\\ansicpg1250", "\\fcharset238 ", "\\'a3\\'f3d\\'9f"}, "Łódź\n"},
      {"beyond the first plane", {{Para({R("x😀")})}}, 1252, {"x\\u-10179?\\u-8704?"}, "x😀\n"},
      {"Greek", {{Para({R("Δ")})}}, 1253, {"\\fcharset161 ", "\\'c4"}, "Δ\n"},
      {"double-byte code page", {{Para({R("日本")})}}, 932, {"\\fcharset128 ", "\\'93\\'fa\\'96\\'7b"}, "日本\n"},
      {"control characters dropped", {{Para({R(std::string("a\x01\x7f" "b\r"))})}}, 1252, {"\\pard ab\\par"}, "ab\n"},
      {"bullets",
       {{Para({R("one")}, RichListKind::kBullet), Para({R("two")}, RichListKind::kBullet, 1)}}, 1252,
       {"{\\pntext\\f0\\bullet\\tab}{\\*\\pn\\pnlvlblt", "\\fi-360\\li720 one", "\\ilvl1\\fi-360\\li1080 two"},
       "\u2022\tone\n\u2022\ttwo\n"},
      {"numbers",
       {{Para({R("one")}, RichListKind::kNumber), Para({R("two")}, RichListKind::kNumber), Para({R("after")}),
         Para({R("again")}, RichListKind::kNumber)}},
       1252, {"{\\pntext\\f0 1.\\tab}", "{\\pntext\\f0 2.\\tab}", "\\pndec"}, "1.\tone\n2.\ttwo\nafter\n1.\tagain\n"},
  };
  for (Case& c : cases) {
    // What a reader gives is what the document is.
    for (RichParagraph& p : c.document.paragraphs)
      if (p.list == RichListKind::kNone) p.listLevel = 0;
    // The written text is checked three ways below: by fragment, by plain text and by the Describe
    // form of what the reader makes of it.
    const std::string rtf = WriteRichText(c.document, c.codePage);
    // List levels sit 360 twips apart: level 0 is \li720 and level 1 is \li1080, each with a -360
    // first-line indent. Numbering restarts at 1 after a paragraph outside the list.
    for (const char* part : c.written) EXPECT_NE(rtf.find(part), std::string::npos) << c.what << ": " << part << "\n" << rtf;
    for (char ch : rtf) EXPECT_EQ(static_cast<unsigned char>(ch) & 0x80, 0) << c.what << ": not ASCII";
    EXPECT_EQ(ReadRichText(rtf), c.plain) << c.what;
    // The writer drops the characters 0x01, 0x7f and \r, so they are erased from the expected
    // document before the comparison.
    RichDocument expected = c.document;
    for (RichParagraph& p : expected.paragraphs)
      for (RichTextRun& run : p.runs) std::erase_if(run.text, [](char ch) { return ch == '\x01' || ch == '\x7f' || ch == '\r'; });
    EXPECT_EQ(Describe(ReadRichDocument(rtf)), Describe(expected)) << c.what << "\n" << rtf;
  }
}

TEST(RtfWriter, AnEmptyDocumentIsRichTextWithoutText) {
  // An empty document still gets a full RTF header, which reads back as no text and no paragraphs.
  const std::string rtf = WriteRichText({});
  EXPECT_TRUE(IsRichText(rtf));
  EXPECT_EQ(ReadRichText(rtf), "");
  EXPECT_TRUE(ReadRichDocument(rtf).paragraphs.empty());
}

TEST(RtfDocument, PlainTextAndFormatting) {
  // \r\n, \n and a lone \r each end a paragraph.
  const RichDocument plain = RichDocumentFromPlainText("one\r\ntwo\nthree\rfour");
  EXPECT_EQ(Describe(plain), "[|one]\n[|two]\n[|three]\n[|four]\n");
  // PlainTextOf joins paragraphs with \n and adds none after the last.
  EXPECT_EQ(PlainTextOf(plain), "one\ntwo\nthree\nfour");
  EXPECT_FALSE(HasFormatting(plain));
  // Empty text gives no paragraphs at all, not one empty paragraph.
  EXPECT_TRUE(RichDocumentFromPlainText("").paragraphs.empty());
  EXPECT_TRUE(HasFormatting({{Para({R("x", Bold())})}}));
  // A list kind alone counts as formatting, even with no bold, italic, underline, colour or link.
  EXPECT_TRUE(HasFormatting({{Para({R("x")}, RichListKind::kBullet)}}));
  // Text that is not RTF reads the same as a document built from plain text.
  EXPECT_EQ(ReadRichDocument("not rich\nat all"), RichDocumentFromPlainText("not rich\nat all"));
}

}  // namespace
}  // namespace platform

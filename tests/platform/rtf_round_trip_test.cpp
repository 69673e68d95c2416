// The rich-text samples read into a formatted document, written back with our
// writer and read again: the same text and the same formatting.
#include <gtest/gtest.h>

#include "platform/rtf_reader.h"
#include "platform/rtf_writer.h"
#include "tests/platform/rtf_test_text.h"

namespace platform {
namespace {

using rtf_test::Describe;
using rtf_test::Fixture;
using rtf_test::Words;

// The samples include one text that is not RTF and one cut off before its end, so the writer must
// also handle what the reader makes of both.
const char* const kSamples[] = {"richedit-formatted.rtf", "richedit-link.rtf", "richedit-unicode.rtf",
                                "wordprocessor-memo.rtf", "broken-unclosed.rtf", "plain-not-rtf.rtf"};

TEST(RtfRoundTrip, SamplesKeepTheirTextAndFormatting) {
  for (const char* name : kSamples) {
    const std::string original = Fixture(name);
    const RichDocument read = ReadRichDocument(original);
    ASSERT_FALSE(read.paragraphs.empty()) << name;
    // Under either code page the Describe form must match, so characters the code page lacks must
    // still come back through Unicode escapes.
    for (int codePage : {1252, 1250}) {
      const std::string written = WriteRichText(read, codePage);
      EXPECT_TRUE(IsRichText(written)) << name;
      // Describe covers each paragraph's list kind and level and each run's text, flags, colour
      // and link.
      EXPECT_EQ(Describe(ReadRichDocument(written)), Describe(read)) << name << " " << codePage << "\n" << written;
      // Plain text is compared word by word against the original's, since the writer may lay out
      // spaces and line breaks differently.
      EXPECT_EQ(Words(ReadRichText(written)), Words(ReadRichText(original))) << name << " " << codePage;
      // Written once more, the text is the same: the writer is stable.
      EXPECT_EQ(WriteRichText(ReadRichDocument(written), codePage), written) << name;
    }
  }
}

// Each case gives the Describe form expected of a sample. A null document marks the sample that is
// not RTF.
TEST(RtfRoundTrip, SamplesGiveTheirFormatting) {
  struct Case {
    const char* name;
    const char* document;
  } cases[] = {
      {"richedit-formatted.rtf",
       "[|Please review the ][b|bank reconciliation][| for ][i|December][|.]\n"
       "[|Café receipts total € 1,250.00 – see schedule ][#ff0000|B-12][|.]\n"
       "* 0 [|First point]\n"
       "* 0 [|Second point]\n"
       "[|\tIndented with a tab\nand a line break.]\n"},
      {"richedit-link.rtf",
       "[|See ][u#0000ff@https://example.com/policy?a=1&b=2|the policy][| and the {braces} and a back\\slash.]\n"
       "[|Picture skipped.]\n"},
      {"broken-unclosed.rtf", "[|Text before the end of the file ][b|bold]\n"},
      {"plain-not-rtf.rtf", nullptr},
  };
  for (const Case& c : cases) {
    const std::string original = Fixture(c.name);
    if (c.document) {
      EXPECT_EQ(Describe(ReadRichDocument(original)), c.document) << c.name;
    } else {
      // Text that is not RTF reads as unformatted paragraphs whose plain text is the input
      // unchanged.
      EXPECT_FALSE(HasFormatting(ReadRichDocument(original))) << c.name;
      EXPECT_EQ(PlainTextOf(ReadRichDocument(original)), original) << c.name;
    }
  }
  // The word processor's memo: bold, italic and its two bullets survive.
  const std::string memo = Describe(ReadRichDocument(Fixture("wordprocessor-memo.rtf")));
  EXPECT_NE(memo.find("* 0 [|Obtain the delivery notes]"), std::string::npos) << memo;
  EXPECT_NE(memo.find("[b|"), std::string::npos) << memo;
  EXPECT_NE(memo.find("[i|"), std::string::npos) << memo;
  EXPECT_EQ(memo.find("Times"), std::string::npos) << memo;  // nothing from the font table
}

TEST(RtfRoundTrip, BrokenInputReadsWhatItCanAndWritesBack) {
  for (const char* broken :
       {"{\\rtf", "{\\rtf1 \\", "{\\rtf1 \\b", "{\\rtf1 {\\colortbl ;\\red300\\green-5", "{\\rtf1 {\\colortbl ;}\\cf9 x",
        "{\\rtf1 {\\pntext", "{\\rtf1 {\\listtext 1.\\tab}\\ilvl99 x\\par", "{\\rtf1 }}}}}", "{\\rtf1 \\b\\i\\ul\\'zz",
        "{\\rtf1 \\u-10179?", "{\\rtf1 a\\cell\\row\\row"}) {
    // Whatever a broken input reads as, writing it and reading it again must give the same
    // document.
    const RichDocument read = ReadRichDocument(broken);
    const std::string written = WriteRichText(read);
    EXPECT_EQ(Describe(ReadRichDocument(written)), Describe(read)) << broken;
  }
  std::string deep = "{\\rtf1 start";
  for (int i = 0; i < 100000; ++i) deep += "{\\b ";
  deep += "deep";
  // The 100000 nested bold groups never close, yet they read as one bold run after the plain one.
  EXPECT_EQ(Describe(ReadRichDocument(deep)), "[|start][b|deep]\n");
}

}  // namespace
}  // namespace platform

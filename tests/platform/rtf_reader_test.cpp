/*
 * Tests turning RTF into plain UTF-8 text. Sample files must match their stored plain versions,
 * and control words, hex and Unicode escapes and skipped destinations must give the expected
 * characters. Malformed or deeply nested input must still give text rather than fail. IsRichText
 * decides from the start of a text whether it is RTF at all.
 */
#include "platform/rtf_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/ini_file.h"

namespace platform {
namespace {

std::string Fixture(const std::string& name) {
  // PAPYREL_FIXTURES names the sample folder. A missing file records a test failure and reads as
  // empty text.
  auto text = ini::ReadFile(std::string(PAPYREL_FIXTURES) + "/rtf/" + name);
  EXPECT_TRUE(text.has_value()) << name;
  return text.value_or("");
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  // Stream extraction splits on any run of whitespace, so a comparison of words ignores spacing
  // and line breaks.
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(RtfReader, FixturesGiveTheirPlainText) {
  for (const char* name : {"richedit-formatted", "richedit-link", "richedit-unicode", "broken-unclosed",
                           "plain-not-rtf"}) {
    EXPECT_EQ(ReadRichText(Fixture(std::string(name) + ".rtf")), Fixture(std::string(name) + ".txt")) << name;
  }
}

TEST(RtfReader, WordProcessorMemoGivesTheSameWords) {
  const std::string text = ReadRichText(Fixture("wordprocessor-memo.rtf"));
  // The word processor's memo is compared word by word only, so its spacing and line breaks may
  // differ from the stored text.
  EXPECT_EQ(Words(text), Words(Fixture("wordprocessor-memo.words.txt"))) << text;
}

// Only the five characters {\rtf at the very start count, in either case; a leading space or a
// shorter prefix fails.
TEST(RtfReader, IsRichTextLooksAtTheFirstFiveCharacters) {
  EXPECT_TRUE(IsRichText("{\\rtf1 x}"));
  EXPECT_TRUE(IsRichText("{\\RTF"));
  EXPECT_FALSE(IsRichText(" {\\rtf1 x}"));
  EXPECT_FALSE(IsRichText("{\\rt"));
  EXPECT_FALSE(IsRichText("plain"));
}

TEST(RtfReader, ControlSymbolsAndCharacters) {
  struct Case {
    const char* rtf;
    const char* text;
  } cases[] = {
      {"{\\rtf1 a\\~b\\-c\\_d}", "a\u00A0bc\u2011d"},
      {"{\\rtf1 a\\\nb\\line c\\tab d}", "a\nb\nc\td"},
      {"{\\rtf1 \\lquote x\\rquote  \\ldblquote y\\rdblquote \\bullet}", "\u2018x\u2019 \u201Cy\u201D\u2022"},
      {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", "\u041F\u0440\u0438"},
      {"{\\rtf1{\\fonttbl{\\f1\\fcharset128 MS;}}\\f1 \\'93\\'fa\\'96\\'7b}", "\u65E5\u672C"},  // double-byte
      {"{\\rtf1 \\u-4064?}", "\uF020"},
      {"{\\rtf1 \\uc0\\u8364 x}", "\u20ACx"},
      {"{\\rtf1 \\u55357?}", "\uFFFD"},  // a lone high surrogate
      {"{\\rtf1 a{\\*\\bkmkstart b}c{\\upr{x}{\\*\\ud{\\u955?}}}}", "ac\u03BB"},
      {"{\\rtf1 x\\bin3 }{}\\par y}", "x\ny"},
      {"{\\rtf1 a\\cell b\\cell\\row c}", "a\tb\nc"},
      {"{\\rtf1 in}out", "in"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadRichText(c.rtf), c.text) << c.rtf;
}

TEST(RtfReader, MalformedInputNeverFails) {
  std::string deep = "{\\rtf1 start";
  // 200000 groups that never close must neither exhaust the stack nor lose the text around them.
  for (int i = 0; i < 200000; ++i) deep += "{\\b ";
  deep += "deep";
  EXPECT_EQ(ReadRichText(deep), "startdeep");
  std::string deepClosed = "{\\rtf1 a" + std::string(100000, '{') + "b" + std::string(100000, '}') + "c}";
  EXPECT_EQ(ReadRichText(deepClosed), "abc");

  for (const char* broken : {"{\\rtf", "{\\rtf1 \\", "{\\rtf1 \\'", "{\\rtf1 \\'4", "{\\rtf1 \\u", "{\\rtf1 \\u-",
                             "{\\rtf1 \\bin999999 abc", "{\\rtf1 \\uc99999999999\\u66 abc}", "{\\rtf1 \\*",
                             "{\\rtf1 }}}}}", "{\\rtf1 \\'zz\\'\\'ff"}) {
    // Each truncated or malformed input only has to return without a fatal failure.
    EXPECT_NO_FATAL_FAILURE(ReadRichText(broken)) << broken;
  }
  // A single hex digit at the end of the input still gives its value, 0x04.
  EXPECT_EQ(ReadRichText("{\\rtf1 \\'4"), "\u0004");
  // A \' followed by characters that are not hex digits gives no character, and the characters
  // stay as text.
  EXPECT_EQ(ReadRichText("{\\rtf1 \\'zz"), "zz");
  EXPECT_EQ(ReadRichText("{\\rtf1 \\'81"), "\uFFFD");  // undefined in 1252
}

}  // namespace
}  // namespace platform

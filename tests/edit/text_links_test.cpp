/*
 * Checks that links are found in plain text with exact start and end offsets. Brackets and
 * trailing punctuation are left out, and a bare scheme with nothing after it yields no link.
 */
#include "edit/text_links.h"

#include <gtest/gtest.h>

namespace {

TEST(TextLinks, FindsLinksWithoutTheirSurroundings) {
  const std::string text = "See (https://bank.example/letter?id=4). Also www.example.com, mailto:jd@example.com\nftp:// alone";
  const auto links = text_links::FindLinks(text);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].target, "https://bank.example/letter?id=4");
  EXPECT_EQ(text.substr(links[0].begin, links[0].end - links[0].begin), links[0].target);
  EXPECT_EQ(links[1].target, "www.example.com");
  EXPECT_EQ(links[2].target, "mailto:jd@example.com");
  // LinkAt gives the link covering a character position, or an empty string outside any link.
  EXPECT_EQ(text_links::LinkAt(text, text.find("bank")), "https://bank.example/letter?id=4");
  EXPECT_EQ(text_links::LinkAt(text, text.find("See")), "");
  EXPECT_EQ(text_links::LinkAt(text, text.find("alone")), "");
}

}  // namespace

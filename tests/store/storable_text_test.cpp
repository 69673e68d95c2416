// Whether the issue table's code page can hold a text, and the message that
// names the first character it cannot.
#include <gtest/gtest.h>

#include "store/storable_text.h"
#include "tests/store/issue_table.h"

namespace {

TEST(UnstorableTextMessage, NamesTheFirstCharacterTheCodePageCannotHold) {
  store_test::IssueTable t({"1"});  // code page 1252
  struct Case {
    std::string text;
    std::string character;
  };
  const Case cases[] = {
      {"plain ASCII", ""},
      {"caf\xC3\xA9 \xE2\x82\xAC", ""},                    // é and € are in 1252
      {"sigma \xCE\xA3 omega \xCE\xA9", "\xCE\xA3"},       // Σ comes first
      {"emoji \xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"broken \xC3", "\xEF\xBF\xBD"},                     // not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FirstUnstorableCharacter(t.table, c.text), c.character);
    const std::string message = UnstorableTextMessage(t.table, "subject", c.text);
    if (c.character.empty()) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(message, "the subject holds a character the client file's code page cannot store: '" + c.character + "'");
    }
  }
}

}  // namespace

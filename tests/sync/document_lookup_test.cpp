/*
 * Tests that HasKxguid matches an identifier only as a whole stored value, whether it seeks in an
 * index tag or not, and that host notifications reach both callbacks registered for one CODE4 only
 * while that registration lives.
 */
#include "sync/document_resolver.h"

#include <gtest/gtest.h>

#include "sync/copy_notifications.h"
#include "tests/support/temp_dir.h"

namespace {

// Identifiers are looked up as whole values, whatever characters they hold,
// with or without an index to seek in.
TEST(DocumentLookupTest, IdsAreMatchedWholeAndCannotChangeTheLookup) {
  testing_support::TempDir dir;
  CODE4 c4;
  // Each pass builds its own table holding the same three ids: one with tag T6 on kxguid, and one
  // with no tag, which is opened with an empty tag name.
  for (bool withTag : {true, false}) {
    const std::string path = dir.File(withTag ? "tagged.dbf" : "plain.dbf");
    std::vector<xbase::TagDef> tags;
    if (withTag) tags.push_back({"T6", "kxguid", "", false, false});
    DATA4* created = d4create(&c4, path.c_str(), {{"kxguid", 'C', 30, 0}}, tags);
    ASSERT_NE(created, nullptr) << c4.errorText;
    d4close(created);
    {
      CodeBaseRowset::Rowset table(&c4, path);
      for (const char* id : {"DOC1", "it's \"quoted\"", "DOC10"}) {
        table.AddNew();
        table.SetValue("kxguid", std::string(id));
        table.Update();
      }
    }
    CodeBaseRowset::Rowset table(&c4, path, withTag ? "T6" : "");
    // The rejected ids look like a quoted constant closed early with an extra .OR. condition;
    // matching any of them would mean the lookup had read the id as expression text.
    const struct {
      std::string id;
      bool found;
    } cases[] = {
        {"DOC1", true},
        {"DOC", false},  // a prefix of stored ids
        {"it's \"quoted\"", true},
        {"x' .OR. .T. .OR. 'x", false},
        {"x\" .OR. .T. .OR. \"x", false},
        {"'\"[]\x03 .OR. .T.", false},  // every delimiter: no constant can hold it
        {"", false},
        {std::string(40, 'D'), false},  // wider than the field
    };
    for (const auto& c : cases) {
      EXPECT_EQ(task_sync::HasKxguid(table, c.id, "T6"), c.found) << (withTag ? "tag " : "filter ") << c.id;
    }
    // No lookup, not even of an empty or over-wide id, may leave an error on the CODE4.
    EXPECT_EQ(c4.errorCode, 0) << c4.errorText;
  }
}

TEST(HostNotificationsTest, CallsBothCallbacksOfTheEnvironmentUntilRemoved) {
  CODE4 mine;
  CODE4 other;
  std::vector<std::string> calls;
  {
    ScopedHostNotifications registered(
        &mine, [&](int code, long p) { calls.push_back("1:" + std::to_string(code) + "," + std::to_string(p)); },
        [&](int code, long p) { calls.push_back("2:" + std::to_string(code) + "," + std::to_string(p)); });
    EXPECT_TRUE(NotifyHost(&mine, kViewsChangedNotification, 0));
    // Registration is tied to the CODE4 pointer, so another environment has no callbacks.
    EXPECT_FALSE(NotifyHost(&other, kViewsChangedNotification, 0));
  }
  // Once the scoped registration is destroyed, the same notification reaches neither callback.
  EXPECT_FALSE(NotifyHost(&mine, kViewsChangedNotification, 0));
  EXPECT_EQ(calls, (std::vector<std::string>{"1:65,0", "2:65,0"}));
}

}  // namespace

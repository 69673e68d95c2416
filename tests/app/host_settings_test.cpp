#include "app/host_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(HostSettings, ReadsEverySection) {
  const std::string text =
      "[Client]\nCountry=SA\nYearEnd=2026-06-30\n"
      "[Users]\nStore=Secured\nCloudSecurity=yes\n"
      "[Blocks]\nNewIssue=1\nCustomize=no\n"
      "[Rights]\n74=mvries, jdoe\n100=*\n"
      "[Options]\n129=NNNNNNNNNNNNNY\n"
      "[Flagged]\nUsers=jdoe\n"
      "[Prefixes]\nmvries=MV\n*=GEN\n"
      "[Alternates]\nmvries=Mary-Ann de Vries (Partner)\n";
  std::string error;
  const auto s = app::ParseHostSettings(text, error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->country, "SA");
  ASSERT_TRUE(s->yearEnd);
  EXPECT_EQ(s->userStore, app::UserStore::Secured);
  EXPECT_TRUE(s->cloudSecurity);
  EXPECT_TRUE(s->newIssueBlocked);
  EXPECT_FALSE(s->customizeBlocked);
  EXPECT_TRUE(s->HasRight(74, "MVRIES"));
  EXPECT_FALSE(s->HasRight(74, "lchen"));
  EXPECT_TRUE(s->HasRight(100, "anyone"));
  EXPECT_FALSE(s->HasRight(102, "mvries"));
  EXPECT_EQ(s->options.at(129), "NNNNNNNNNNNNNY");
  EXPECT_TRUE(s->IsFlagged("JDoe"));
  EXPECT_EQ(s->PrefixFor("MVries"), "MV");
  EXPECT_EQ(s->PrefixFor("lchen"), "GEN");
  EXPECT_EQ(s->alternates.at("MVRIES"), "Mary-Ann de Vries (Partner)");
}

TEST(HostSettings, EmptyTextGivesDefaults) {
  std::string error;
  const auto s = app::ParseHostSettings("", error);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->country, "");
  EXPECT_EQ(s->userStore, app::UserStore::Plain);
  EXPECT_FALSE(s->HasRight(74, "mvries"));
  EXPECT_EQ(s->PrefixFor("mvries"), "");
}

TEST(HostSettings, TheInitTemplateReadsBack) {
  std::string error;
  const auto s = app::ParseHostSettings(app::NewHostSettingsText("NL", "mvries"), error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->country, "NL");
  EXPECT_TRUE(s->durableCommits);
  for (int right : {74, 100, 102}) {
    EXPECT_TRUE(s->HasRight(right, "MVries")) << right;
    EXPECT_FALSE(s->HasRight(right, "anyone")) << right;
  }
}

TEST(HostSettings, BadValuesAreNamed) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"[Users]\nStore=ldap\n", "[Users] Store"},
      {"[Blocks]\nNewIssue=maybe\n", "[Blocks] NewIssue"},
      {"[Rights]\nedit=*\n", "[Rights] 'edit'"},
      {"[Options]\nx=1\n", "[Options] 'x'"},
      {"[Client]\nYearEnd=30/06/2026\n", "[Client] YearEnd"},
      {"[Engine]\nDurability=sometimes\n", "[Engine] Durability"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(app::ParseHostSettings(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace

// Codes of the issue record and their display texts.
#include <gtest/gtest.h>

#include "host/settings_collection.h"
#include "store/issue_codes.h"
#include "tests/support/fake_frame.h"

namespace {

// Status texts depend on the context argument as well as the code. With an empty context each code
// gives its plain text, but "N" under "status<>'N'" reads "Started" and "C" under "<>" reads "Not
// Completed". Codes match by case as listed ("i" and "c" lower, "N" and "W" upper). An unknown,
// empty or two-letter code gives an empty text.
TEST(IssueCodes, StatusAndPriorityTexts) {
  struct Case {
    std::string code, context, text;
  };
  const Case statuses[] = {
      {"N", "", "Not Started"},        {"i", "", "In Progress"},   {"W", "", "Waiting On Someone"},
      {"D", "", "Deferred"},           {"c", "", "Completed"},     {"N", "status<>'N'", "Started"},
      {"C", "<>", "Not Completed"},    {"W", "=", "Waiting On Someone"},
      {"X", "", ""},                   {"", "", ""},               {"NC", "", ""},
  };
  for (const auto& c : statuses) EXPECT_EQ(GetStatusStringFromStatusCode(c.code, c.context), c.text) << c.code;
  EXPECT_EQ(GetPriorityStringFromPriorityCode("0"), "High");
  EXPECT_EQ(GetPriorityStringFromPriorityCode("1"), "Normal");
  EXPECT_EQ(GetPriorityStringFromPriorityCode("2"), "Low");
  EXPECT_EQ(GetPriorityStringFromPriorityCode("3"), "");
  // Event numbers for statuses and priorities: "c" gives 4 and an unknown code gives -1, while
  // priority numbers run opposite to the codes, so "0" gives 2 and "2" gives 0.
  EXPECT_EQ(GetStatusEventNumber("c"), 4);
  EXPECT_EQ(GetStatusEventNumber("?"), -1);
  EXPECT_EQ(GetPriorityEventNumber("0"), 2);
  EXPECT_EQ(GetPriorityEventNumber("2"), 0);
}

TEST(IssueCodes, UserNames) {
  testing_support::FakeFrame frame;
  frame.displayNames = {{"jdoe", "Jane Doe"}, {"sup", "Should not be asked"}};
  // Names are looked up through the frame registered as main window, so the window guard must
  // outlive the loop below.
  testing_support::ScopedMainWindow window(&frame);
  struct Case {
    std::string id, storedId, name;
  };
  // kAddNewUserId is stored and shown as kEveryoneUserId. An id unknown to the frame ("ghost")
  // falls back to the id itself. "sup" also shows as its id, although the frame holds a name for
  // it.
  const Case cases[] = {
      {kEveryoneUserId, kEveryoneUserId, "Everyone"},
      {kAddNewUserId, kEveryoneUserId, "Everyone"},
      {kNoneUserId, kNoneUserId, "None"},
      {"jdoe", "jdoe", "Jane Doe"},
      {"ghost", "ghost", "ghost"},
      {"sup", "sup", "sup"},
  };
  for (const auto& c : cases) {
    std::string storedId, name;
    // The call returns 1 for every case, including ids the frame does not know.
    EXPECT_EQ(GetUserFullName(c.id, storedId, name), 1);
    EXPECT_EQ(storedId, c.storedId) << c.id;
    EXPECT_EQ(name, c.name) << c.id;
  }
}

TEST(IssueCodes, TypeNamesComeFromTheSharedViewsBlock) {
  // Before any frame is registered as main window the lookup yields an empty text.
  EXPECT_EQ(GetTypeStringFromTypeCode("RN"), "");  // no host frame
  testing_support::FakeFrame frame;
  host::CXMLValueCollection types;
  // Each type is written into the frame's shared document under a fresh "tasks/types" array
  // element, with id and name children.
  types.SetDocument(frame.shared);
  for (const auto& [id, name] : {std::pair{"RN", "Review Note"}, std::pair{"CI", "Client Issue"}}) {
    const std::string element = types.GetUniqueArrayElement("tasks/types", -1);
    types.SetValue(element + "/id", id);
    types.SetValue(element + "/name", name);
  }
  testing_support::ScopedMainWindow window(&frame);
  // The code is matched without case, so "ci" finds the "CI" entry.
  EXPECT_EQ(GetTypeStringFromTypeCode("ci"), "Client Issue");
  EXPECT_EQ(GetTypeStringFromTypeCode("RN"), "Review Note");
  EXPECT_EQ(GetTypeStringFromTypeCode("ZZ"), "");
  // Replacing the shared document after registration empties the result, so the lookup reads the
  // document on each call.
  frame.shared = platform::XmlDocument();
  EXPECT_EQ(GetTypeStringFromTypeCode("RN"), "");
}

TEST(IssueCodes, FieldDisplayNamesPairWithFieldNames) {
  std::vector<std::string> list{"stale"};
  // The stale entry is dropped rather than kept in front, so the list holds exactly the 24 display
  // names.
  EXPECT_EQ(GetIssueFields(list), 1);
  ASSERT_EQ(list.size(), 24u);
  // IssueFieldNames pairs with the display list by index, e.g. entry 18 "Retain on Cleanup"
  // belongs to field "archive".
  ASSERT_EQ(IssueFieldNames().size(), list.size());
  EXPECT_EQ(list.front(), "Document");
  EXPECT_EQ(list[18], "Retain on Cleanup");
  EXPECT_EQ(IssueFieldNames()[18], "archive");
  EXPECT_EQ(list.back(), "Description Modified On");
  EXPECT_EQ(IssueFieldNames().back(), "kxdated");
}

}  // namespace

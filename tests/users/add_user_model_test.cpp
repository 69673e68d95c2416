// The add-user dialog's model and the initials it derives from a full name.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_frame.h"
#include "tests/support/recording_services.h"
#include "users/add_user_model.h"
#include "users/initials.h"
#include "users/task_user_map.h"

namespace {

using namespace add_user_dialog;
using testing_support::FakeFrame;
using testing_support::ScopedMainWindow;
using testing_support::ScopedRecordingServices;

// Hyphens and digits count toward the limit: "Mary-Ann de Vries" gives M, the hyphen, A and D,
// which makes four, so the V is dropped. In "John 2nd Smith" the 2 is kept and the n after it
// starts another initial, giving J2NS. Lower case is raised.
TEST(InitialsTest, DerivedFromWordStartsDigitsAndHyphens) {
  struct Case { const char* name; const char* initials; };
  const Case cases[] = {
      {"Mary-Ann de Vries", "M-AD"},
      {"John 2nd Smith", "J2NS"},
      {"jane doe", "JD"},
      {"  Ann   Lee  ", "AL"},
      {"A B C D E F", "ABCD"},  // at most four
      {"O'Neil Hart", "OH"},     // other punctuation is skipped
      {"\xC3\xA9lise Martin", "\xC3\xA9M"},  // a non-ASCII letter is kept whole
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DeriveInitials(c.name), c.initials) << c.name;
}

// Each case calls OnChangeUserId after SetText, the step that re-evaluates OK. Text of only
// spaces, or empty text, leaves OK disabled; an x before or after spaces enables it.
TEST(AddUserModelTest, OkFollowsTheUserIdTrimmedOnTheLeft) {
  AddUserModel model(nullptr);
  model.OnInitDialog();
  EXPECT_EQ(model.GetFocus(), kUserId);
  EXPECT_FALSE(model.IsEnabled(IDOK));
  for (const auto& [text, enabled] : {std::pair{"   ", false}, {" x", true}, {"", false}, {"x  ", true}}) {
    model.SetText(kUserId, text);
    model.OnChangeUserId();
    EXPECT_EQ(model.IsEnabled(IDOK), enabled) << '"' << text << '"';
  }
}

// SetText applies each field's limit: 25 id characters become 20, and nine two-byte initials are
// cut to 16 bytes on a character boundary rather than inside a byte pair.
TEST(AddUserModelTest, FieldsAreCutToTheirLimits) {
  AddUserModel model(nullptr);
  model.OnInitDialog();
  model.SetText(kUserId, std::string(25, 'u'));
  model.SetText(kInitials, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // nine characters
  EXPECT_EQ(model.GetText(kUserId).size(), 20u);
  EXPECT_EQ(model.GetText(kInitials).size(), 16u);  // eight whole two-byte characters
  EXPECT_EQ(model.GetControl(kFullName).limit, 40);
  EXPECT_EQ(model.GetControl(kUserId).label, "&User ID (up to 20 characters):");
}

// Initials are recomputed on each OnChangeFullName until the initials field is set directly; after
// that, MAV survives a change of name.
TEST(AddUserModelTest, InitialsFollowTheFullNameUntilTyped) {
  AddUserModel model(nullptr);
  model.OnInitDialog();
  auto typeName = [&](const char* name) {
    model.SetText(kFullName, name);
    model.OnChangeFullName();
  };
  typeName("M");
  EXPECT_EQ(model.GetText(kInitials), "M");
  typeName("Mary-Ann de Vries");
  EXPECT_EQ(model.GetText(kInitials), "M-AD");
  model.SetText(kInitials, "MAV");
  typeName("Mary-Ann van Vries");
  EXPECT_EQ(model.GetText(kInitials), "MAV");
}

// The duplicate check runs against the users in the map, ignoring case and surrounding spaces, so
// " JDOE " is rejected as the existing jdoe.
TEST(AddUserModelTest, OkRefusesEmptyAndDuplicateIds) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  ScopedRecordingServices services;
  KXTaskUserMap users;
  users.Add(std::map<std::string, std::string>{{"jdoe", "John Doe"}}, 0);
  AddUserModel model(&users);
  model.OnInitDialog();

  model.SetText(kUserId, "   ");
  EXPECT_FALSE(model.OnOK());
  model.SetText(kUserId, " JDOE ");
  EXPECT_FALSE(model.OnOK());
  // After a rejected id the field is cleared, focus goes back to it and OK is disabled again.
  EXPECT_EQ(model.GetText(kUserId), "");
  EXPECT_EQ(model.GetFocus(), kUserId);
  EXPECT_FALSE(model.IsEnabled(IDOK));
  ASSERT_EQ(services.MessageBoxes().size(), 2u);
  EXPECT_EQ(services.MessageBoxes()[0].text, "User ID cannot be empty");
  EXPECT_EQ(services.MessageBoxes()[1].text, "Duplicate User ID - must be unique");

  // On success the id and the full name are trimmed on both sides before UserId and FullName
  // return them.
  model.SetText(kUserId, "  mnew  ");
  model.SetText(kFullName, "Mary New  ");
  EXPECT_TRUE(model.OnOK());
  EXPECT_EQ(model.UserId(), "mnew");
  EXPECT_EQ(model.FullName(), "Mary New");
}

}  // namespace

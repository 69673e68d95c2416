/*
 * Tests settings kept in a per-user profile file layered over a version file. A lookup tries the
 * profile, then the version file, then the caller's default. Writes go only to the profile and
 * leave its other lines as they were, including lines that do not parse. The fixture points both
 * files into a fresh temporary folder and clears the paths afterwards, so the environment-derived
 * defaults apply outside it.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ini_file.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

void WriteText(const std::string& path, const std::string& text) {
  // The profile lives in nested folders that do not exist yet in a fresh temporary folder. Binary
  // mode keeps \r\n line ends exactly as written.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An unreadable or absent file shows as <missing>, so a failed comparison tells it apart from an
// empty file.
std::string ReadText(const std::string& path) { return ini::ReadFile(path).value_or("<missing>"); }

// Points the profile and the version file into a fresh folder.
class ProfileTest : public ::testing::Test {
 protected:
  ProfileTest() : profile_(dir_.File("cfg/papyrel/papyrel.ini")), version_(dir_.File("version.ini")) {
    SetProfilePaths(profile_, version_);
  }
  // Empty paths bring back the default paths, so no later test reads this folder's files.
  ~ProfileTest() override { SetProfilePaths("", ""); }

  testing_support::TempDir dir_;
  std::string profile_, version_;
};

TEST_F(ProfileTest, ProfileOverridesVersionFileWhichOverridesDefault) {
  WriteText(version_, "[Settings\\Issue]\nIssuesPadding=3\nAltColor = 0xCDCDFF\nUserTaskComboNormal=1\n");
  EXPECT_EQ(GetProfileInt("Settings\\Issue", "IssuesPadding", 1), 3);
  EXPECT_EQ(GetProfileInt("Settings\\Issue", "AltColor", 0), 0xCDCDFF);
  EXPECT_EQ(GetProfileInt("Settings\\Issue", "Missing", 7), 7);
  EXPECT_EQ(QVGetIniVerfile("settings\\issue", "issuespadding", "1"), "3");  // names ignore case

  ASSERT_TRUE(WriteProfileInt("Settings\\Issue", "IssuesPadding", 5));
  EXPECT_EQ(GetProfileInt("SETTINGS\\ISSUE", "issuesPADDING", 1), 5);
  EXPECT_EQ(GetProfileInt("Settings\\Issue", "UserTaskComboNormal", 0), 1);  // still from the version file
  EXPECT_EQ(QVGetIniVerfile("Settings\\Issue", "IssuesPadding", "1"), "3");  // version file untouched

  ASSERT_TRUE(WriteProfileString("Settings\\Issue", "IssuesPadding", "6"));
  // Leading and trailing spaces survive only because the writer quotes such a value, as the file
  // text below shows.
  ASSERT_TRUE(WriteProfileString("Other", "Name", "  two words  "));
  EXPECT_EQ(GetProfileString("Other", "Name", ""), "  two words  ");
  // A section that did not exist is appended at the end, after a blank line.
  EXPECT_EQ(ReadText(profile_), "[Settings\\Issue]\nIssuesPadding=6\n\n[Other]\nName=\"  two words  \"\n");
}

TEST_F(ProfileTest, MalformedLinesAreIgnoredAndKeptOnWrite) {
  const std::string original =
      "garbage line\n[unclosed\n=novalue\n; comment\n[Settings\\Issue]\r\nAltColor=red\r\n"
      "IssuesPadding=  4  \r\n[Next]\nKey=1\n";
  WriteText(profile_, original);
  WriteText(version_, "[Settings\\Issue]\nAltColor=255\n");
  // A value that is not a number falls through to the version file, not straight to the default.
  EXPECT_EQ(GetProfileInt("Settings\\Issue", "AltColor", 0), 255);  // "red" is not a number
  // Spaces around a number are trimmed before it is read.
  EXPECT_EQ(GetProfileInt("Settings\\Issue", "IssuesPadding", 1), 4);
  EXPECT_EQ(GetProfileInt("Settings\\Issue", "Missing", -2), -2);

  ASSERT_TRUE(WriteProfileString("Settings\\Issue", "UserTaskComboNormal", "1"));
  // The new key goes after the section's last line and before the next header. It ends in a plain
  // \n even though its neighbours end in \r\n.
  EXPECT_EQ(ReadText(profile_),
            "garbage line\n[unclosed\n=novalue\n; comment\n[Settings\\Issue]\r\nAltColor=red\r\n"
            "IssuesPadding=  4  \r\nUserTaskComboNormal=1\n[Next]\nKey=1\n");
}

TEST_F(ProfileTest, MissingFilesGiveDefaultsAndAValueCannotAddLines) {
  EXPECT_EQ(GetProfileString("Settings\\Issue", "AltColor", "none"), "none");
  EXPECT_EQ(GetProfileInt("Settings\\Issue", "IssuesPadding", 1), 1);
  // Line breaks in a value are written as spaces, so the value cannot open a section of its own.
  ASSERT_TRUE(WriteProfileString("S", "K", "a\n[Evil]\nK=b"));
  EXPECT_EQ(GetProfileString("Evil", "K", "absent"), "absent");
  EXPECT_EQ(GetProfileString("S", "K", ""), "a [Evil] K=b");
}

TEST_F(ProfileTest, OutOfRangeNumbersCountAsMissing) {
  // Big does not fit in 32 bits and counts as missing. 0xFFFFFFFF reads as its 32-bit pattern, -1.
  // Trailing letters make Tail not a number.
  WriteText(profile_, "[S]\nBig=99999999999\nNeg=-12\nHex=0xFFFFFFFF\nTail=12abc\n");
  EXPECT_EQ(GetProfileInt("S", "Big", 9), 9);
  EXPECT_EQ(GetProfileInt("S", "Neg", 9), -12);
  EXPECT_EQ(GetProfileInt("S", "Hex", 9), -1);
  EXPECT_EQ(GetProfileInt("S", "Tail", 9), 9);
}

TEST(ProfilePaths, DefaultsFollowTheEnvironment) {
  SetProfilePaths("", "");
  testing_support::TempDir dir;
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = oldXdg ? oldXdg : "";
  // The third argument 1 makes setenv overwrite any existing value; the old value is saved above
  // and restored at the end.
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  unsetenv("PAPYREL_VERSION_FILE");
  EXPECT_EQ(ProfilePath(), dir.File("papyrel/papyrel.ini"));
  EXPECT_EQ(VersionFilePath(), dir.File("papyrel/papyrel-version.ini"));
  // PAPYREL_VERSION_FILE, when set, replaces the default version file path.
  setenv("PAPYREL_VERSION_FILE", dir.File("v.ini").c_str(), 1);
  EXPECT_EQ(VersionFilePath(), dir.File("v.ini"));
  unsetenv("PAPYREL_VERSION_FILE");
  if (oldXdg)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace platform

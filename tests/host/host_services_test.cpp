/*
 * Tests the host service layer: the rule that picks a message box's default answer from its flags,
 * the recording and console implementations, the scoped installers that swap the current services,
 * help-topic lookup, and how the console opener is started. Free functions such as KXMessageBox,
 * KXShellExecute, KXAnalyticsEvent and CBalloonHelp::LaunchBalloon route to whatever
 * CurrentHostServices returns. Each test therefore installs a recorder or console object in a
 * scope and checks what reached it. Installers nest, and leaving a scope restores the previous
 * services, so one test's installs do not leak into the next.
 */
#include "host/host_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace host;
using testing_support::RecordedCall;
using testing_support::ScopedRecordingServices;

// The answer is the button that the DEFBUTTON flag selects among the buttons the type actually
// has. For example, MB_YESNOCANCEL with MB_DEFBUTTON2 picks the second of Yes/No/Cancel, giving
// IDNO, and a DEFBUTTON past the last button falls back to the first.
TEST(HostServices, DefaultAnswerIsTheDefaultButton) {
  const std::pair<unsigned, int> cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONINFORMATION, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_OK | MB_DEFBUTTON2, IDOK},  // no second button: the first
  };
  // The type is printed in hex on failure, so the flag combination can be read off directly.
  for (const auto& [type, answer] : cases) EXPECT_EQ(DefaultAnswer(type), answer) << std::hex << type;
}

TEST(HostServices, RecordingServicesRecordCallsAndAnswerFromTheScript) {
  // Recording services log every call in order and answer message boxes from a script before
  // falling back to the default button.
  ScopedRecordingServices services;
  // Scripted answers are used one per message box, in order: the first box gets IDNO and the
  // second IDYES.
  services.Answer({IDNO, IDYES});

  EXPECT_EQ(KXMessageBox("Delete?", MB_YESNO | MB_ICONQUESTION, "Papyrel"), IDNO);
  EXPECT_EQ(KXMessageBox("Really?", MB_YESNO), IDYES);
  // The script is used up: the default button answers.
  EXPECT_EQ(KXMessageBox("Restore?", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(KXMessageBox("Done.", MB_OK), IDOK);

  // Called without flags, the balloon is recorded with MB_ICONEXCLAMATION, as checked below.
  CBalloonHelp::LaunchBalloon("Reference", "The reference number is in use.", 1012);
  Json::Value payload;
  payload["number of types"] = 2;
  payload["location"] = "browse";
  KXAnalyticsEvent("Multiple issue types", payload);
  // Makes the recorded shell call report failure, so the false return of KXShellExecute can be
  // checked; the call is still recorded.
  services.shellSucceeds = false;
  EXPECT_FALSE(KXShellExecute("open", "https://example.com/a b"));

  const auto boxes = services.MessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, "Delete?");
  EXPECT_EQ(boxes[0].caption, "Papyrel");
  EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONQUESTION);
  // The third box was answered by its default button (the second of Yes/No), and the recorder
  // keeps that answer too.
  EXPECT_EQ(boxes[2].answer, IDNO);
  // A box shown without a caption is recorded with an empty caption.
  EXPECT_EQ(boxes[3].caption, "");

  const auto balloons = services.Balloons();
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_EQ(balloons[0].caption, "Reference");
  EXPECT_EQ(balloons[0].text, "The reference number is in use.");
  EXPECT_EQ(balloons[0].controlId, 1012);
  EXPECT_EQ(balloons[0].flags, MB_ICONEXCLAMATION);

  const auto events = services.AnalyticsEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "Multiple issue types");
  EXPECT_EQ(events[0].payload["number of types"].asInt(), 2);
  EXPECT_EQ(events[0].payload["location"].asString(), "browse");

  const auto shell = services.ShellCalls();
  ASSERT_EQ(shell.size(), 1u);
  // Shell calls reuse the record fields: the verb lands in caption and the target in text,
  // unchanged, space included.
  EXPECT_EQ(shell[0].caption, "open");
  EXPECT_EQ(shell[0].text, "https://example.com/a b");
  // Seven calls in one shared log: four message boxes, one balloon, one analytics event and one
  // shell call.
  EXPECT_EQ(services.calls.size(), 7u);
}

// Each installer makes itself current and, when destroyed, puts back whatever was current when it
// was created.
TEST(HostServices, ScopedInstallersNestAndRestore) {
  HostServices* const outer = &CurrentHostServices();
  {
    ScopedRecordingServices first;
    EXPECT_EQ(&CurrentHostServices(), &first);
    {
      ScopedRecordingServices second;
      // The innermost installer receives the call, and first sees nothing until second is gone.
      KXMessageBox("to second", MB_OK);
      EXPECT_EQ(second.calls.size(), 1u);
    }
    KXMessageBox("to first", MB_OK);
    EXPECT_EQ(first.calls.size(), 1u);
  }
  EXPECT_EQ(&CurrentHostServices(), outer);
}

// A title matches regardless of case and an id matches as its exact decimal text; empty text,
// trailing junk, negatives and over-long numbers find nothing.
TEST(HostHelp, TopicsAreFoundByTitleOrIdAndShownByTheHost) {
  const std::pair<const char*, int> cases[] = {
      {"Issues", 30009}, {"issues", 30009}, {"30009", 30009}, {"Edit Issue", 30031},
      {"", 0}, {"Nothing", 0}, {"30009x", 0}, {"-1", 0}, {"99999999999", 0},
  };
  for (const auto& [key, id] : cases) {
    const std::optional<HelpTopic> topic = KXUIFindHelp(key);
    // A topic that is not found is compared as id 0, so one table covers both outcomes.
    EXPECT_EQ(topic ? topic->id : 0, id) << key;
  }

  std::ostringstream err;
  ConsoleHostServices console(err);
  ScopedHostServices scoped(console);
  // The topic goes through the current services; the console writes a heading line and then the
  // topic text to its stream.
  QuorvaneHelp(*KXUIFindHelp("Issues"));
  EXPECT_EQ(err.str().rfind("Help: Issues\nThe Issues window lists", 0), 0u) << err.str();
}

TEST(ConsoleHostServices, MessageBoxWritesTheTextAndAnswersTheDefault) {
  std::ostringstream err;
  ConsoleHostServices console(err);
  // The console cannot ask the user, so it returns the default button: MB_DEFBUTTON2 of Yes/No
  // gives IDNO.
  EXPECT_EQ(console.MessageBox("Are you sure?", MB_YESNO | MB_DEFBUTTON2, "Papyrel"), IDNO);
  EXPECT_EQ(console.MessageBox("Saved.", MB_OK, ""), IDOK);
  console.Balloon("Due", "The due date is before the start date.", 7, MB_ICONEXCLAMATION);
  // A non-empty caption prefixes the text with a colon, an empty one leaves the text bare, and a
  // balloon uses its title the same way.
  EXPECT_EQ(err.str(), "Papyrel: Are you sure?\nSaved.\nDue: The due date is before the start date.\n");
}

// Waits for the opener, which runs detached, to write its file.
std::string ReadWhenWritten(const std::filesystem::path& file) {
  // Polls for the marker the script touches after writing, up to 500 times 10 ms, about five
  // seconds; the file is read even if the marker never appears, so a timeout shows as a mismatch
  // rather than a hang.
  for (int i = 0; i < 500 && !std::filesystem::exists(file.string() + ".done"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ConsoleHostServices, ShellExecutePassesTheTargetAsOneArgumentWithoutAShell) {
  testing_support::TempDir dir;
  const std::string out = dir.File("args.txt");
  const std::string opener = dir.File("opener.sh");
  {
    std::ofstream script(opener);
    // The script writes its argument count and then each argument, each followed by '|', so the
    // expected text shows how many arguments arrived and what each one held.
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out << "'\ntouch '" << out << ".done'\n";
  }
  // The opener cannot be started without execute permission.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

  struct Case {
    std::string target, expected;
  };
  // Shell metacharacters arrive literally, a leading dash gets ./ in front, and a query string
  // containing & stays one argument.
  const Case cases[] = {
      {"report; touch pwned $(id) `id` 'q' \"d\" > x", "1|report; touch pwned $(id) `id` 'q' \"d\" > x|"},
      {"-help", "1|./-help|"},  // never taken for an option
      {"https://example.com/?a=1&b=2", "1|https://example.com/?a=1&b=2|"},
  };
  std::ostringstream err;
  ConsoleHostServices console(err, opener);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.target);
    // Removing both files first keeps the previous case's output from satisfying the wait.
    std::filesystem::remove(out);
    std::filesystem::remove(out + ".done");
    ASSERT_TRUE(console.ShellExecute("open", test.target));
    EXPECT_EQ(ReadWhenWritten(out), test.expected);
  }

  // Refused without starting anything.
  EXPECT_FALSE(console.ShellExecute("print", "file.pdf"));
  // An empty target is refused as well.
  EXPECT_FALSE(console.ShellExecute("open", ""));
  // An opener path that does not exist also makes ShellExecute return false.
  ConsoleHostServices missing(err, dir.File("no-such-opener"));
  EXPECT_FALSE(missing.ShellExecute("", "file.pdf"));
}

}  // namespace

// The script language: what each command reads, and the line-numbered errors.

#include <gtest/gtest.h>

#include <sstream>

#include "Script.h"
#include "UsageError.h"

namespace gunsim {
namespace {

Script parse(const std::string& text) {
  std::istringstream in(text);
  return parseScript(in, "demo.script");
}

TEST(Script, ReadsEveryCommand) {
  const Script s = parse(
      "# a comment line\n"
      "\n"
      "wait 5\n"
      "wait-seconds 1.5   # trailing comment\n"
      "touch-down 10 20\n"
      "touch-move 10.5 -3 2\n"
      "touch-up 1 2 2\n"
      "touch-cancel 3 4\n"
      "tap 640 360\n"
      "drag 0 0 100 50 10\n"
      "tap-member btn_type_01\n"
      "tap-member sp_gun 2\n"
      "key back\n"
      "background\n"
      "  foreground\n"
      "screenshot menu\n"
      "screenshot shot-1.png\n"
      "dump-tree\n"
      "quit\n");
  ASSERT_EQ(s.commands.size(), 17u);
  const auto& c = s.commands;
  EXPECT_EQ(c[0].kind, CommandKind::Wait);
  EXPECT_EQ(c[0].frames, 5);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].kind, CommandKind::Wait);
  EXPECT_EQ(c[1].frames, 90);
  EXPECT_EQ(c[2].kind, CommandKind::TouchDown);
  EXPECT_EQ(c[2].touchId, 0);
  EXPECT_EQ(c[3].kind, CommandKind::TouchMove);
  EXPECT_FLOAT_EQ(c[3].x, 10.5f);
  EXPECT_FLOAT_EQ(c[3].y, -3);
  EXPECT_EQ(c[3].touchId, 2);
  EXPECT_EQ(c[4].kind, CommandKind::TouchUp);
  EXPECT_EQ(c[5].kind, CommandKind::TouchCancel);
  EXPECT_EQ(c[6].kind, CommandKind::Tap);
  EXPECT_EQ(c[7].kind, CommandKind::Drag);
  EXPECT_FLOAT_EQ(c[7].x2, 100);
  EXPECT_FLOAT_EQ(c[7].y2, 50);
  EXPECT_EQ(c[7].frames, 10);
  EXPECT_EQ(c[8].kind, CommandKind::TapMember);
  EXPECT_EQ(c[8].name, "btn_type_01");
  EXPECT_EQ(c[8].nth, 1);
  EXPECT_EQ(c[9].nth, 2);
  EXPECT_EQ(c[10].kind, CommandKind::KeyBack);
  EXPECT_EQ(c[11].kind, CommandKind::Background);
  EXPECT_EQ(c[12].kind, CommandKind::Foreground);
  EXPECT_EQ(c[13].name, "menu.png");
  EXPECT_EQ(c[14].name, "shot-1.png");
  EXPECT_EQ(c[15].kind, CommandKind::DumpTree);
  EXPECT_EQ(c[16].kind, CommandKind::Quit);
  EXPECT_EQ(c[16].line, 19);
}

TEST(Script, WaitSecondsRoundsToWholeFrames) {
  EXPECT_EQ(framesForSeconds(0), 0);
  EXPECT_EQ(framesForSeconds(1.5), 90);
  EXPECT_EQ(framesForSeconds(0.03), 2);   // 1.8 frames
  EXPECT_EQ(framesForSeconds(0.005), 0);  // 0.3 frames
  EXPECT_EQ(framesForSeconds(1.0 / 60), 1);
}

TEST(Script, BadLinesStopWithTheirLineNumber) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"Wait 3", "unknown command 'Wait'"},
      {"wait", "wait takes 1 argument, got 0"},
      {"wait 1 2", "wait takes 1 argument, got 2"},
      {"wait -1", "is not a whole number"},
      {"wait 2.5", "is not a whole number"},
      {"wait 9999999999999999", "is not a whole number"},
      {"wait-seconds -1", "is not a number of seconds"},
      {"wait-seconds nan", "is not a number of seconds"},
      {"touch-down 1", "touch-down takes 2 to 3 arguments"},
      {"touch-down x 1", "'x' is not a coordinate"},
      {"touch-down 1 inf", "'inf' is not a coordinate"},
      {"touch-up 1 2 -1", "is not a whole number"},
      {"touch-move 1 2 3 4", "takes 2 to 3 arguments"},
      {"tap 1", "tap takes 2 arguments"},
      {"tap 1 2 3", "tap takes 2 arguments"},
      {"drag 0 0 10 10", "drag takes 5 arguments"},
      {"drag 0 0 10 10 0", "is not a whole number of at least 1"},
      {"tap-member", "tap-member takes 1 to 2 arguments"},
      {"tap-member btn 0", "is not a whole number of at least 1"},
      {"key home", "unknown key 'home'"},
      {"key", "key takes 1 argument"},
      {"background now", "background takes 0 arguments"},
      {"screenshot", "screenshot takes 1 argument"},
      {"screenshot ../escape", "is not a plain file name"},
      {"screenshot /tmp/x", "is not a plain file name"},
      {"screenshot .hidden", "is not a plain file name"},
      {"screenshot a b", "screenshot takes 1 argument"},
      {"quit now", "quit takes 0 arguments"},
  };
  for (const Case& c : cases) {
    try {
      parse(std::string("wait 1\n# fine so far\n") + c.line + "\nwait 1\n");
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const UsageError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("demo.script:3: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << c.line << " -> " << what;
    }
  }
}

TEST(Script, AnUnreadableFileIsAUsageError) {
  EXPECT_THROW(loadScript("/nonexistent/demo.script"), UsageError);
  EXPECT_THROW(loadScript("/"), UsageError);  // a folder
}

}  // namespace
}  // namespace gunsim

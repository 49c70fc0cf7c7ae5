// The script language: what each command reads, and the line-numbered errors.

#include <gtest/gtest.h>

#include <sstream>

#include "Script.h"
#include "UsageError.h"

namespace gunsim {
namespace {

// Parses scripts held in memory and checks the commands that come out, or the UsageError that
// stops the parse. Input goes through a string stream under the fixed name demo.script, which is
// why the expected errors begin with that name and a line number. The good cases check kinds,
// defaults and line numbers; the bad ones check both the prefix and the wording. Reading from disk
// is touched only by the last test, through loadScript.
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
  // Of the 19 lines, the comment and the blank one give no command, which leaves 17.
  ASSERT_EQ(s.commands.size(), 17u);
  const auto& c = s.commands;
  EXPECT_EQ(c[0].kind, CommandKind::Wait);
  EXPECT_EQ(c[0].frames, 5);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].kind, CommandKind::Wait);
  // 1.5 seconds at 60 frames a second is 90 frames, so wait-seconds becomes a plain Wait and needs
  // no kind of its own.
  EXPECT_EQ(c[1].frames, 90);
  EXPECT_EQ(c[2].kind, CommandKind::TouchDown);
  // The touch id was left out of the line and falls back to 0.
  EXPECT_EQ(c[2].touchId, 0);
  EXPECT_EQ(c[3].kind, CommandKind::TouchMove);
  EXPECT_FLOAT_EQ(c[3].x, 10.5f);
  // Coordinates may be negative or fractional, unlike counts and touch ids.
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
  // Without a number, tap-member means the first match; counting starts at 1, and 0 is refused in
  // the table of bad lines.
  EXPECT_EQ(c[8].nth, 1);
  EXPECT_EQ(c[9].nth, 2);
  EXPECT_EQ(c[10].kind, CommandKind::KeyBack);
  EXPECT_EQ(c[11].kind, CommandKind::Background);
  EXPECT_EQ(c[12].kind, CommandKind::Foreground);
  // The extension is added when the script leaves it out, and not doubled in the next case, where
  // it is already there.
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
  // Rounding to the nearest frame, rather than cutting off, keeps this at 1 even if the product
  // came out a hair below it.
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
      // The bad line is always the third, after a good command and a comment, so the expected
      // prefix also shows that comment lines are counted. A good line follows it, so the error
      // cannot depend on the input ending there.
      parse(std::string("wait 1\n# fine so far\n") + c.line + "\nwait 1\n");
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const UsageError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, so this tests the
      // prefix.
      EXPECT_EQ(what.rfind("demo.script:3: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << c.line << " -> " << what;
    }
  }
}

// A script is outside input: a runaway line, binary junk or a NUL must give an
// error a terminal shows whole, quoting only a short, escaped excerpt.
TEST(Script, ErrorsQuoteAShortEscapedExcerptOfTheWord) {
  struct Case {
    const char* name;
    // A std::string rather than a C string, since some cases carry a NUL in the middle of the
    // line.
    std::string line;
    std::string message;  // the whole message after "demo.script:N: "
    int lineNumber = 1;   // the case's line comes after N - 1 good ones
  };
  // Only 80 characters of a word are quoted: the 4 of "jump" and 76 of the x's, then the dots that
  // mark the cut.
  const std::string longWord = "jump" + std::string(10'000'000, 'x');
  // The cases with a NUL pass their length, 9 and 7, because a literal without it would end at the
  // NUL.
  const Case cases[] = {
      {"a 10-million-character line", longWord, "unknown command 'jump" + std::string(76, 'x') + "'..."},
      {"a long argument", "wait " + std::string(81, '7'), "wait: '" + std::string(80, '7') + "'... is not a whole number of at least 0"},
      {"binary bytes", "wait \x01\x7f\xff\x80", "wait: '\\x01\\x7f\\xff\\x80' is not a whole number of at least 0"},
      {"a NUL", std::string("tap 1 2\0x", 9), "tap: '2\\x00x' is not a coordinate"},
      {"a NUL in the command", std::string("wa\0it 1", 7), "unknown command 'wa\\x00it'"},
      {"a byte-order mark after the first line", "\xEF\xBB\xBFwait 1", "unknown command '\\xef\\xbb\\xbfwait'", 2},
  };
  for (const Case& c : cases) {
    std::string text;
    for (int i = 1; i < c.lineNumber; ++i) text += "wait 1\n";
    text += c.line + "\n";
    try {
      parse(text);
      ADD_FAILURE() << "accepted: " << c.name;
    } catch (const UsageError& e) {
      const std::string what = e.what();  // as the host prints it: up to a NUL
      EXPECT_EQ(what, "demo.script:" + std::to_string(c.lineNumber) + ": " + c.message) << c.name;
      // The loop variable is unsigned so that a byte of 0x80 or more is reported by its value
      // instead of as a negative number.
      for (const unsigned char ch : what) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << c.name << ": raw byte " << int(ch);
    }
  }
  // Exactly 80 characters are quoted whole, and the 81st brings the cut and the dots.
  const std::string eighty(80, 'm');
  EXPECT_EQ(quoteWord(eighty), "'" + eighty + "'");
  EXPECT_EQ(quoteWord(eighty + "m"), "'" + eighty + "'...");
}

TEST(Script, ALeadingByteOrderMarkIsSkipped) {
  const Script s = parse("\xEF\xBB\xBFwait 3\ntap 1 2\n");
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].kind, CommandKind::Wait);
  EXPECT_EQ(s.commands[0].frames, 3);
  EXPECT_EQ(s.commands[0].line, 1);
  // A mark alone on the first line leaves a blank line.
  EXPECT_EQ(parse("\xEF\xBB\xBF\nquit\n").commands.size(), 1u);
}

TEST(Script, AnUnreadableFileIsAUsageError) {
  EXPECT_THROW(loadScript("/nonexistent/demo.script"), UsageError);
  EXPECT_THROW(loadScript("/"), UsageError);  // a folder
}

}  // namespace
}  // namespace gunsim

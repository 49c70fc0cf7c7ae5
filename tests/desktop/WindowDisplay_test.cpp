// The window host on a machine without a display: it says so in one line and
// points to --headless, rather than running a window nobody sees; a driver
// that shows nothing still runs when it is asked for by name. What the
// libraries SDL loads would print stays off the terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "GunsimRun.h"

namespace gunsimtest {
namespace {

// No display of any kind, and no session folder for Wayland to look in.
std::vector<EnvChange> withoutDisplay(std::optional<std::string> videoDriver, std::string audioDriver = "dummy") {
  return {{"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"XDG_RUNTIME_DIR", std::nullopt},
          {"SDL_VIDEODRIVER", std::move(videoDriver)},
          {"SDL_AUDIODRIVER", std::move(audioDriver)}};
}

class WindowWithoutDisplay : public ::testing::Test {
 protected:
  RunResult window(const std::vector<EnvChange>& env, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--frames", "12", "--data-dir", (dir / "data").string(), "--event-log", events()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runGunsim(args, env);
  }
  std::string events() const { return (dir / "events.jsonl").string(); }

  TempDir dir{"gunsim_window"};
};

TEST_F(WindowWithoutDisplay, ExitsWithOneLineThatPointsToHeadless) {
  const RunResult r = window(withoutDisplay(std::nullopt));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors.rfind("gunsim: no display to show a window on (", 0), 0u) << r.errors;
  EXPECT_NE(r.errors.find("); --headless plays without one\n"), std::string::npos) << r.errors;
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << "not one line: " << r.errors;
  const std::vector<Json::Value> log = readEventLog(events());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ("gunsim: " + log[0]["text"].asString() + "\n", r.errors);
}

// SDL's dummy driver opens only when the variable is exactly "dummy"; its
// off-screen one may stand in a list. The off-screen driver's EGL leaves
// allocations behind in libraries it unloads, which LeakSanitizer cannot
// name: the list case runs without leak checks.
TEST_F(WindowWithoutDisplay, ADriverThatShowsNothingRunsWhenAskedForByName) {
  const struct {
    std::string named;
    bool checkLeaks;
  } cases[] = {{"dummy", true}, {"x11,offscreen", false}};
  for (const auto& [named, checkLeaks] : cases) {
    std::vector<EnvChange> env = withoutDisplay(named);
    if (!checkLeaks) {
      const char* asan = std::getenv("ASAN_OPTIONS");
      env.push_back({"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"});
    }
    const RunResult r = window(env);
    EXPECT_EQ(r.status, 0) << named << ": " << r.errors;
    EXPECT_EQ(r.errors, "") << named;
    EXPECT_FALSE(eventsOf(readEventLog(events()), "scene").empty()) << named << ": the game ran";
  }
}

// SDL tries ALSA for sound: on a machine without a sound card the library
// prints its configuration errors, and the host's own line says what came of
// it. With an event log, the terminal gets nothing at all.
TEST_F(WindowWithoutDisplay, TheLibrariesPrintNothingOnTheTerminal) {
  const std::string script = dir.write("fire.script", "wait 5\ntap 640 360\nwait 5\n");
  const RunResult r = window(withoutDisplay("dummy", "alsa"), {"--gun", "01:01", "--script", script});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
}

}  // namespace
}  // namespace gunsimtest

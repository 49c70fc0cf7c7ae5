// Whole runs of the host, headless, on the real assets and game, through the
// real Java VM and launcher: what the event log says, that it says the same
// every run, screenshots, the script's errors and the command line's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "GunsimRun.h"

namespace gunsimtest {
namespace {

const std::vector<std::string> kHeadless = {"--headless"};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Index of the first line at or after `from` of `type` whose `key` is `value`
// (any value when `key` is empty); the log's size when there is none.
size_t findEvent(const std::vector<Json::Value>& log, const std::string& type, const std::string& key = "",
                 const std::string& value = "", size_t from = 0) {
  for (size_t i = from; i < log.size(); ++i) {
    if (log[i]["type"].asString() == type && (key.empty() || log[i][key].asString() == value)) return i;
  }
  return log.size();
}

bool isPng(const std::filesystem::path& path) { return readFile(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

// --- the menu walk, run twice on the same fresh data folder ---------------------------

constexpr const char* kMenuWalk = R"(# preload, the category menu, a category's browser and back
wait 1
screenshot preload
wait 5
screenshot menu
dump-tree
tap-member btn_type_01
wait 30
screenshot browser.png
key back
wait 10
)";

class MenuWalk : public ::testing::Test {
 protected:
  struct Run {
    RunResult result;
    std::vector<Json::Value> log;
    std::string logText;
  };

  static void SetUpTestSuite() {
    work = new TempDir("gunsim_menu_walk");
    const std::string script = work->write("walk.script", kMenuWalk);
    for (int i = 0; i < 2; ++i) {
      const std::filesystem::path data = *work / "data";
      std::filesystem::remove_all(data);
      const std::string shots = (*work / ("shots" + std::to_string(i))).string();
      const std::string events = (*work / ("events" + std::to_string(i) + ".jsonl")).string();
      Run& run = runs[i];
      run.result = runGunsim(join(kHeadless, {"--script", script, "--data-dir", data.string(), "--event-log", events,
                                              "--screenshot-dir", shots}));
      run.log = readEventLog(events);
      run.logText = readFile(events);
    }
  }
  static void TearDownTestSuite() {
    delete work;
    work = nullptr;
  }

  const std::vector<Json::Value>& log() const { return runs[0].log; }

  static TempDir* work;
  static Run runs[2];
};

TempDir* MenuWalk::work = nullptr;
MenuWalk::Run MenuWalk::runs[2];

TEST_F(MenuWalk, EndsCleanlyWithTheScript) {
  for (const Run& run : runs) {
    EXPECT_EQ(run.result.status, 0) << run.result.errors;
    EXPECT_EQ(run.result.errors, "");
  }
}

TEST_F(MenuWalk, TwoRunsWriteTheSameEventLog) {
  ASSERT_FALSE(runs[0].logText.empty());
  EXPECT_EQ(runs[0].logText, runs[1].logText);
}

TEST_F(MenuWalk, ThePreloadScreenCountsUpAndHandsOverToTheMenu) {
  const size_t run = findEvent(log(), "scene", "action", "run");
  ASSERT_LT(run, log().size());
  EXPECT_EQ(log()[run]["top"].asString(), "Preload");
  EXPECT_EQ(log()[run]["depth"].asInt(), 1);
  size_t at = run;
  for (const char* percent : {"11", "22", "33", "44", "56", "67", "78", "89", "100"}) {
    at = findEvent(log(), "log", "text", std::string("Loading...") + percent + "%", at);
    ASSERT_LT(at, log().size()) << percent << "% missing or out of order";
  }
  const size_t replace = findEvent(log(), "scene", "action", "replace", at);
  ASSERT_LT(replace, log().size());
  EXPECT_EQ(log()[replace]["top"].asString(), "ChooseGunType");
  EXPECT_EQ(log()[replace]["frame"], log()[at]["frame"]);  // at the hundredth percent
}

TEST_F(MenuWalk, TapMemberPressesTheCategoryButton) {
  const size_t setting = findEvent(log(), "setting", "key", "isNewPlayer");
  ASSERT_LT(setting, log().size());
  EXPECT_EQ(log()[setting]["value"], Json::Value(false));
  const size_t ad = findEvent(log(), "ad", "position", "1", setting);
  const size_t analytics = findEvent(log(), "analytics", "event", "typeSelected", ad);
  ASSERT_LT(analytics, log().size());
  EXPECT_EQ(log()[analytics]["key"].asString(), "gunType");
  EXPECT_EQ(log()[analytics]["value"].asString(), "0");
  const size_t push = findEvent(log(), "scene", "action", "push", analytics);
  ASSERT_LT(push, log().size());
  EXPECT_EQ(log()[push]["top"].asString(), "SelectGun");
  EXPECT_EQ(log()[push]["depth"].asInt(), 2);
  // The back key leaves the browser.
  const size_t pop = findEvent(log(), "scene", "action", "pop", push);
  ASSERT_LT(pop, log().size());
  EXPECT_EQ(log()[pop]["top"].asString(), "ChooseGunType");
  EXPECT_EQ(log()[pop]["depth"].asInt(), 1);
}

TEST_F(MenuWalk, EventsCarryTheFrameTheyHappenedIn) {
  uint64_t last = 0;
  for (const Json::Value& line : log()) {
    EXPECT_GE(line["frame"].asUInt64(), last);
    last = line["frame"].asUInt64();
  }
  // The start-up hook's line comes before the first frame.
  EXPECT_EQ(log().front()["frame"].asUInt64(), 0u);
  EXPECT_EQ(log().front()["tag"].asString(), "main");
  // The first scene takes effect in the first frame.
  EXPECT_EQ(log()[findEvent(log(), "scene", "action", "run")]["frame"].asUInt64(), 1u);
  // Script commands run between frames: after 1 + 5 frames, then after 30 more.
  EXPECT_EQ(log()[findEvent(log(), "node")]["frame"].asUInt64(), 6u);
  EXPECT_EQ(log()[findEvent(log(), "ad", "position", "2")]["frame"].asUInt64(), 37u);
  // The pop the back key asked for takes effect in the next frame.
  EXPECT_EQ(log()[findEvent(log(), "scene", "action", "pop")]["frame"].asUInt64(), 38u);
}

TEST_F(MenuWalk, DumpTreeListsTheMenuWithItsMembers) {
  const std::vector<Json::Value> nodes = eventsOf(log(), "node");
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes[0]["class"].asString(), "Scene");
  EXPECT_EQ(nodes[0]["depth"].asInt(), 0);
  EXPECT_EQ(nodes[1]["class"].asString(), "ChooseGunType");
  std::set<std::string> members;
  for (const Json::Value& node : nodes) {
    for (const char* field : {"class", "name", "member", "tag", "visible", "shown", "box", "opacity", "depth"}) {
      EXPECT_TRUE(node.isMember(field)) << field;
    }
    EXPECT_EQ(node["box"].size(), 4u);
    if (!node["member"].asString().empty()) members.insert(node["member"].asString());
    if (node["member"].asString() == "btn_type_01") {
      EXPECT_EQ(node["class"].asString(), "ControlButton");
      EXPECT_TRUE(node["enabled"].asBool());
      EXPECT_TRUE(node["shown"].asBool());
      EXPECT_GT(node["box"][2].asDouble(), 0);
    }
    if (node["class"].asString() == "Label") {
      EXPECT_TRUE(node.isMember("text"));
    }
    if (node["class"].asString() == "Sprite") {
      EXPECT_TRUE(node.isMember("spriteFrame"));
    }
    if (!node["visible"].asBool()) {
      EXPECT_FALSE(node["shown"].asBool());
    }
  }
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(members.count("btn_type_0" + std::to_string(i))) << i;
  EXPECT_TRUE(members.count("layer_new_player"));
}

TEST_F(MenuWalk, WritesTheScreenshots) {
  for (int i = 0; i < 2; ++i) {
    for (const char* name : {"preload.png", "menu.png", "browser.png"}) {
      EXPECT_TRUE(isPng(*work / ("shots" + std::to_string(i)) / name)) << name;
    }
  }
}

// --- single runs -------------------------------------------------------------------------

class Gunsim : public ::testing::Test {
 protected:
  // A headless run of `script` on a fresh data folder; the log is read back.
  RunResult play(const std::string& script, const std::vector<std::string>& extra = {}) {
    const std::string file = dir.write("run.script", script);
    RunResult result = runGunsim(join(kHeadless, join({"--script", file, "--data-dir", (dir / "data").string(),
                                                       "--event-log", (dir / "events.jsonl").string(),
                                                       "--screenshot-dir", (dir / "shots").string()},
                                                      extra)));
    log = readEventLog(dir / "events.jsonl");
    return result;
  }

  TempDir dir{"gunsim_run"};
  std::vector<Json::Value> log;
};

TEST_F(Gunsim, HelpListsTheOptions) {
  const RunResult r = runGunsim({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.rfind("usage: gunsim", 0), 0u) << r.output;
  EXPECT_NE(r.output.find("--gun TYPE:INDEX"), std::string::npos);
  EXPECT_EQ(r.errors, "");
}

TEST_F(Gunsim, BadInputGivesOneLineAndStatusTwo) {
  const std::string badScript = dir.write("bad.script", "wait 1\n# two\ntap 10\n");
  const std::string fine = dir.write("fine.script", "wait 1\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--bogus"}, "gunsim: unknown option '--bogus'"},
      {{"--size", "wide"}, "gunsim: --size wants WxH"},
      {{"--headless", "--script", badScript}, "gunsim: " + badScript + ":3: tap takes 2 arguments, got 1"},
      {{"--headless", "--script", (dir / "missing.script").string()}, "gunsim: cannot read the script"},
      {{"--headless", "--assets", (dir / "no-assets").string()}, "gunsim: cannot read the assets folder"},
      {{"--headless", "--script", fine, "--event-log", (dir / "no" / "such" / "log").string()},
       "gunsim: cannot write the event log"},
      // The engine's log would otherwise come first on the error output.
      {{"--headless", "--data-dir", (dir / "data").string(), "--event-log", (dir / "e.jsonl").string(), "--gun",
        "09:01"},
       "gunsim: --gun 09:01: no category 09 in the catalogue"},
      {{"--headless", "--data-dir", (dir / "data").string(), "--event-log", (dir / "e.jsonl").string(), "--gun",
        "01:99"},
       "gunsim: --gun 01:99: category 01 has no gun 99"},
  };
  for (const Case& c : cases) {
    const RunResult r = runGunsim(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0] << ": " << r.errors;
    EXPECT_EQ(r.errors.rfind(c.message, 0), 0u) << r.errors;
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << "not one line: " << r.errors;
  }
}

TEST_F(Gunsim, AScriptLineThatFailsWhileRunningStopsWithItsLine) {
  const RunResult r = play("wait 3\ntap-member btn_that_is_not_there\nscreenshot never\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("run.script:2: tap-member: no shown node number 1 bound as 'btn_that_is_not_there'"),
            std::string::npos)
      << r.errors;
  EXPECT_FALSE(std::filesystem::exists(dir / "shots" / "never.png"));
}

TEST_F(Gunsim, TheJavaSidesExitRequestEndsTheRun) {
  // The category menu's back key asks the Java side to leave.
  const RunResult r = play("wait 3\nkey back\nwait 100\nscreenshot never\n");
  EXPECT_EQ(r.status, 0) << r.errors;
  const size_t exit = findEvent(log, "exit");
  ASSERT_LT(exit, log.size());
  EXPECT_EQ(log[exit]["frame"].asUInt64(), 3u);
  // Only the closing lines of the game being taken down come after it.
  for (size_t i = exit + 1; i < log.size(); ++i) {
    EXPECT_EQ(log[i]["type"].asString(), "log") << i;
    EXPECT_EQ(log[i]["frame"].asUInt64(), 3u) << i;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "shots" / "never.png"));
}

TEST_F(Gunsim, FramesStopsTheRun) {
  const RunResult r = play("wait 2\ndump-tree\nwait 2\ndump-tree\nwait 2\ndump-tree\n", {"--frames", "4"});
  EXPECT_EQ(r.status, 0) << r.errors;
  std::set<uint64_t> dumped;
  for (const Json::Value& node : eventsOf(log, "node")) dumped.insert(node["frame"].asUInt64());
  EXPECT_EQ(dumped, (std::set<uint64_t>{2, 4}));
}

// Both reach the game through the Java side: the version through the helper
// class (7 or less is not a new player, so the menu's hint is hidden), the
// package name through the engine's renderer class (the archive reader logs it).
TEST_F(Gunsim, AppVersionAndPackageAreWhatJavaAnswers) {
  const RunResult r = play("wait 3\ndump-tree\n", {"--app-version", "7", "--package", "com.example.other"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_LT(findEvent(log, "log", "text", "packname is :com.example.other"), log.size());
  const size_t hint = findEvent(log, "node", "member", "layer_new_player");
  ASSERT_LT(hint, log.size());
  EXPECT_FALSE(log[hint]["visible"].asBool());
}

// Two fingers released on two category buttons in one gap: the first
// release queues the browser, so the engine's input subsystem withholds the
// second. The game's own texts name no subsystem.
TEST_F(Gunsim, LogLinesCarryTheirSubsystemAndPriority) {
  const RunResult r = play(
      "wait 6\ntouch-down 160 275 0\ntouch-down 480 275 1\nwait 1\ntouch-up 160 275 0\ntouch-up 480 275 1\nwait 2\n");
  EXPECT_EQ(r.status, 0) << r.errors;
  const size_t withheld =
      findEvent(log, "log", "text", "INPUT: touch 1 ended withheld from ChooseGunType: a scene change is queued");
  ASSERT_LT(withheld, log.size());
  EXPECT_EQ(log[withheld]["subsystem"].asString(), "INPUT");
  EXPECT_EQ(log[withheld]["priority"].asString(), "info");
  const size_t game = findEvent(log, "log", "text", "packname is :com.pelko.kitra");
  ASSERT_LT(game, log.size());
  EXPECT_FALSE(log[game].isMember("subsystem"));
  EXPECT_EQ(log[game]["priority"].asString(), "debug");
  const std::set<std::string> priorities = {"error", "warning", "info", "debug", "verbose"};
  for (const Json::Value& line : eventsOf(log, "log")) {
    EXPECT_EQ(priorities.count(line["priority"].asString()), 1u) << line.toStyledString();
  }
}

TEST_F(Gunsim, GunOpensTheRangeOverAStandInBrowser) {
  const RunResult r = play("wait 2\nkey back\nwait 2\n", {"--gun", "01:01"});
  EXPECT_EQ(r.status, 0) << r.errors;
  const size_t selected = findEvent(log, "analytics", "event", "gunSelected");
  ASSERT_LT(selected, log.size());
  EXPECT_EQ(log[selected]["value"].asString(), "01@@@@@@01_01");
  const std::vector<Json::Value> scenes = eventsOf(log, "scene");
  ASSERT_EQ(scenes.size(), 3u);
  EXPECT_EQ(scenes[0]["action"].asString(), "run");
  EXPECT_EQ(scenes[0]["top"].asString(), "Scene");
  EXPECT_EQ(scenes[1]["action"].asString(), "push");
  EXPECT_EQ(scenes[1]["top"].asString(), "Gun");
  EXPECT_EQ(scenes[1]["depth"].asInt(), 2);
  EXPECT_EQ(scenes[2]["action"].asString(), "pop");
  EXPECT_EQ(scenes[2]["top"].asString(), "Scene");
  EXPECT_LT(findEvent(log, "ad", "position", "4"), log.size());
}

TEST_F(Gunsim, GunOpensTheSpecialScreensAsTheBrowserDoes) {
  struct Case {
    const char* gun;
    const char* screen;
  };
  for (const Case& c : {Case{"02:01", "RevolverGun"}, Case{"08:01", "Gun_07_01"}, Case{"08:02", "Gun_07_02"}}) {
    const RunResult r = play("wait 2\n", {"--gun", c.gun});
    EXPECT_EQ(r.status, 0) << c.gun << ": " << r.errors;
    const size_t push = findEvent(log, "scene", "action", "push");
    ASSERT_LT(push, log.size()) << c.gun;
    EXPECT_EQ(log[push]["top"].asString(), c.screen) << c.gun;
  }
}

// Automatic fire (600 a minute: a shot every 6 frames) stands still while the
// app is away and goes on when it is back.
TEST_F(Gunsim, BackgroundFreezesAutomaticFireAndForegroundResumesIt) {
  const RunResult r = play(
      "wait 3\ntouch-down 640 400\nwait 15\nbackground\nwait 120\nforeground\nwait 15\ntouch-up 640 400\nwait 3\n",
      {"--gun", "04:01"});
  EXPECT_EQ(r.status, 0) << r.errors;
  const uint64_t away = 3 + 15;
  const uint64_t back = away + 120;
  int before = 0, during = 0, after = 0;
  for (const Json::Value& shot : eventsOf(log, "vibrate")) {
    const uint64_t frame = shot["frame"].asUInt64();
    if (frame <= away) ++before;
    if (frame > away && frame <= back) ++during;
    if (frame > back) ++after;
  }
  EXPECT_GE(before, 2);
  EXPECT_EQ(during, 0);
  EXPECT_GE(after, 2);
}

}  // namespace
}  // namespace gunsimtest

namespace gunsimtest {
namespace {

// The fastest automatic guns repeat every 1/15 s or a little more, which is
// the shot gate's own interval: held down, each must fire its whole magazine
// (15 rounds) at its rate, every repeat passing the gate.
TEST_F(Gunsim, FastAutomaticGunsFireAtTheirRate) {
  struct Case {
    const char* gun;
    int shotsPerMinute;
  };
  const Case cases[] = {{"01:05", 900}, {"06:03", 900}, {"07:02", 850}, {"07:03", 900}, {"07:05", 900}};
  constexpr int kMagazine = 15;
  for (const Case& c : cases) {
    const RunResult r = play("wait 30\ntouch-down 700 300\nwait 120\ntouch-up 700 300\nwait 2\n", {"--gun", c.gun});
    ASSERT_EQ(r.status, 0) << c.gun << ": " << r.errors;
    const std::vector<Json::Value> shots = eventsOf(log, "vibrate");
    ASSERT_EQ(shots.size(), static_cast<size_t>(kMagazine)) << c.gun;
    // Fourteen repeats of 60 / rate seconds, in whole frames, one frame's slack.
    const double repeatFrames = 60.0 * 60.0 / c.shotsPerMinute;
    const auto longest = static_cast<uint64_t>(std::ceil((kMagazine - 1) * repeatFrames)) + 1;
    const uint64_t span = shots.back()["frame"].asUInt64() - shots.front()["frame"].asUInt64();
    EXPECT_LE(span, longest) << c.gun << ": 15 shots over " << span << " frames";
    for (size_t i = 1; i < shots.size(); ++i) {
      const uint64_t gap = shots[i]["frame"].asUInt64() - shots[i - 1]["frame"].asUInt64();
      EXPECT_LE(gap, static_cast<uint64_t>(std::ceil(repeatFrames))) << c.gun << ": shot " << i + 1;
    }
  }
}

}  // namespace
}  // namespace gunsimtest

namespace gunsimtest {
namespace {

// A recording that cannot be written is found before the game starts, and
// a headless recording of a script replays to the same log.
TEST_F(Gunsim, RecordsAHeadlessRunThatReplaysToTheSameLog) {
  const RunResult bad = runGunsim({"--headless", "--script", dir.write("one.script", "wait 1\n"), "--data-dir",
                                   (dir / "data").string(), "--record", (dir / "no" / "such" / "r.script").string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.errors.rfind("gunsim: cannot write the recording", 0), 0u) << bad.errors;

  const std::string recording = (dir / "r.script").string();
  const RunResult live = play("wait 3\ntap-member btn_type_07\nwait 40\ntap 356 332\nwait 40\n"
                              "touch-down 700 300\nwait 20\ntouch-down 500 250 1\nwait 5\ntouch-up 500 250 1\n"
                              "wait 5\ntouch-up 700 300\nbackground\nwait 10\nforeground\ndump-tree\nwait 5\n",
                              {"--record", recording});
  ASSERT_EQ(live.status, 0) << live.errors;
  const std::string liveLog = readFile(dir / "events.jsonl");
  ASSERT_FALSE(eventsOf(log, "vibrate").empty());

  std::filesystem::remove_all(dir / "data");
  const RunResult again = runGunsim({"--headless", "--script", recording, "--data-dir", (dir / "data").string(),
                                     "--event-log", (dir / "replay.jsonl").string()});
  ASSERT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(readFile(dir / "replay.jsonl"), liveLog);
}

}  // namespace
}  // namespace gunsimtest

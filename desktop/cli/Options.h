#pragma once
// The host's command line.

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gunsim {

struct GunChoice {
  std::string type;   // two-digit type code, "01" .. "08"
  std::string index;  // gun index within the category, "01" ..
};

struct Options {
  int width = 1280;
  int height = 720;
  std::string assetsDir;  // empty: the built assets beside the program
  std::string dataDir;    // empty: the user's data folder
  int appVersion = 10;
  std::optional<std::string> packageName;
  bool headless = false;
  std::string scriptFile;
  std::string eventLogFile;  // "-" is standard output
  std::string screenshotDir;
  std::optional<long> frames;
  std::optional<GunChoice> gun;
  // Draw every Nth frame; 0: only for screenshots. The game runs every frame
  // either way: long scripted runs spend most of their time drawing.
  long drawEvery = 1;
  // Log the Java side's exit request without ending the run, as when the
  // player is asked and stays: random play reaches the menu's back key often.
  bool stayOnExit = false;
  // Re-seeds the platform's 48-bit generator right after the launch seeded
  // it from the clock, and puts a generator seeded alike in the place of the
  // platform's random source: bottles, shells and spins become repeatable.
  std::optional<long> randomSeed;
  // Writes what the run plays, as a script that replays it headless.
  std::string recordFile;
  bool help = false;
  // The options the command line named, so that a script's own settings
  // can tell a default from a choice.
  std::set<std::string> given;
};

struct WindowSize {
  int width = 0;
  int height = 0;
};

// "WxH" in pixels, each side 1 to 16384; nothing otherwise.
std::optional<WindowSize> parseWindowSize(const std::string& text);

// Throws UsageError naming the bad option. Only the syntax is checked here
// (by the option table, OptionTable.h); files and folders are opened by
// whoever uses them.
Options parseOptions(const std::vector<std::string>& args);

// "TYPE:INDEX" with two-digit parts; nothing otherwise.
std::optional<GunChoice> readGunChoice(const std::string& text);

// What --help prints.
std::string usageText();

}  // namespace gunsim

#pragma once
// The fixture every layout test starts from: a fresh headless engine, the
// fixture folder and a folder with a short sound on the search path, four
// sprite frames in the cache, an empty document cache and journal, and the
// log captured.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "layout/LayoutReader.h"
#include "testing/HeadlessDriver.h"

namespace layout_test {

struct LogLine {
  ge::LogPriority priority;
  std::string tag;
  std::string text;
};

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A library with the engine's loaders and the test classes' loaders.
  ge::NodeLoaderLibrary* testLibrary() const;
  // Reads with a fresh reader (kept in `reader`) over testLibrary().
  ge::Node* read(const std::string& file, ge::Ref* owner = nullptr);
  // Puts the node into a running scene (one frame is stepped).
  void show(ge::Node* node);

  std::vector<std::string> linesStartingWith(const std::string& prefix) const;
  std::vector<std::string> layoutLines() const { return linesStartingWith("LAYOUT: "); }
  std::vector<LogLine> assertionLines() const;
  static std::string fixtureDir();

  std::unique_ptr<ge::testing::HeadlessDriver> driver;
  std::unique_ptr<ge::LayoutReader> reader;
  std::vector<LogLine> logLines;
  std::string tempDir;

 private:
  void addTestFrames();
  void writeSound();
  ge::LogSink _previousSink;
};

}  // namespace layout_test

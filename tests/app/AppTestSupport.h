#pragma once
// A fresh engine per test, reading the generated assets, with a throw-away
// writable folder; whatever the first scene asked the texture cache for is
// dropped with the test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Director.h"
#include "resources/FileUtils.h"
#include "resources/TextureCache.h"
#include "resources/UserDefault.h"

namespace apptest {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    _writable = std::filesystem::temp_directory_path() / ("app_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(_writable);
    ge::Director::getInstance()->reset();
    ge::FileUtils::resetForTests();
    ge::FileUtils* files = ge::FileUtils::getInstance();
    files->setSearchPaths({std::string(std::getenv("GE_TEST_BINARY_DIR")) + "/assets/"});
    files->setWritablePath(_writable.string() + "/");
  }

  void TearDown() override {
    ge::TextureCache::resetForTests();
    ge::Director::getInstance()->reset();
    ge::UserDefault::resetForTests();
    ge::FileUtils::resetForTests();
    std::error_code ec;
    std::filesystem::remove_all(_writable, ec);
  }

 private:
  std::filesystem::path _writable;
};

}  // namespace apptest

#pragma once
// A fixture for client tests: the library started for each test, with a scratch folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "xpk_init.h"

class StartedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    XPKInitRecord record{static_cast<int32_t>(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, nullptr};
    ASSERT_EQ(XPKInit(&record), 0);
    char pattern[] = "/tmp/dorrick-client-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    XPKTerm();
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
};

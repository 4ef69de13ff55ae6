#pragma once
// A fixture for client tests: the library started for each test, with a scratch folder.

#include <gtest/gtest.h>

#include <string>

#include "testing/scratch_folder.h"
#include "xpk_init.h"

class StartedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    XPKInitRecord record{static_cast<int32_t>(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, nullptr};
    ASSERT_EQ(XPKInit(&record), 0);
  }
  void TearDown() override { XPKTerm(); }
  ScratchFolder scratch_;
  const std::string folder_ = scratch_.Path();
};

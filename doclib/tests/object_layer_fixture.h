/*
 * Before each test, starts the atom table, then the file layer, then object storage with a budget
 * of 200000, and stops them in reverse order after it. Tests put and read files in a scratch
 * folder owned by the fixture.
 */
#pragma once
// Starts the pieces the file and object layers stand on, and gives tests a scratch folder.

#include <gtest/gtest.h>

#include <string>

#include "doclib/support/core/atoms.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/objects/obx_storage.h"
#include "testing/raised_code.h"
#include "testing/scratch_folder.h"

class ObjectLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QKAtomInit();
    QKFileLayerInit();
    ObxStorageInit(nullptr, nullptr, 200000);
  }
  void TearDown() override {
    ObxStorageTerm();
    QKFileLayerTerm();
    QKAtomTerm();
  }
  std::string PathOf(const std::string& name) const { return scratch_.Path(name); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    ScratchFolder::Put(PathOf(name), bytes);
    return PathOf(name);
  }
  static std::string Read(const std::string& path) { return ScratchFolder::Contents(path); }
  ScratchFolder scratch_;
  // This is declared after scratch_, so it is initialized from a folder that is already
  // constructed.
  const std::string folder_ = scratch_.Path();
};

#pragma once
// Starts the pieces the file and object layers stand on, and gives tests a scratch folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "doclib/support/core/atoms.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/objects/obx_storage.h"
#include "doclib/tests/catch_code.h"

class ObjectLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QKAtomInit();
    QKFileLayerInit();
    ObxStorageInit(nullptr, nullptr, 200000);
    char pattern[] = "/tmp/dorrick-test-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override {
    ObxStorageTerm();
    QKFileLayerTerm();
    QKAtomTerm();
    std::filesystem::remove_all(folder_);
  }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
    return PathOf(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string folder_;
};

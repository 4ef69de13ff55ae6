// libdorrick.so exports exactly its published names: every defined text or data symbol is
// declared with DORRICK_API in doclib/include/, and none is a C++ name.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "testing/command_output.h"

namespace {

// Attributes are stripped first so their arguments are not captured. The regex then takes the
// first word after DORRICK_API that is followed by "(", ";", "[" or "="; for example "DORRICK_API
// void XPKInit(" yields XPKInit.
std::set<std::string> PublishedNames() {
  std::set<std::string> names;
  const std::regex attribute(R"(__attribute__\s*\(\(.*?\)\))");
  const std::regex declaration(R"(DORRICK_API\b[^;]*?\b(\w+)\s*(\(|;|\[|=))");
  for (const auto& entry : std::filesystem::directory_iterator("doclib/include")) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    std::string source = std::regex_replace(text.str(), attribute, "");
    for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it)
      names.insert((*it)[1]);
  }
  names.erase("DORRICK_API");  // its own definition
  return names;
}

std::string LibraryPath() {
  char exe[PATH_MAX];
  // readlink writes no terminator, so one byte is held back for the NUL added below.
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return {};
  exe[length] = '\0';
  // The library is looked for beside the test executable.
  return (std::filesystem::path(exe).parent_path() / "libdorrick.so").string();
}

TEST(ExportsTest, OnlyPublishedCNamesAreExported) {
  std::set<std::string> published = PublishedNames();
  ASSERT_GT(published.size(), 20u) << "headers not found: tests run from the repository root";
  std::string library = LibraryPath();
  ASSERT_TRUE(std::filesystem::exists(library)) << library;
  int status = -1;
  std::istringstream symbols(Capture("nm -D --defined-only " + Quote(library), &status));
  ASSERT_EQ(status, 0) << "nm failed (binutils, which scripts/setup installs)";
  int exported = 0;
  for (std::string line; std::getline(symbols, line);) {
    char type = 0;
    char name[400] = {};
    // Lines that do not yield both a type letter and a name are skipped.
    if (sscanf(line.c_str(), "%*s %c %399s", &type, name) != 2) continue;
    // nm's letters for text, data, bss, read-only, weak, indirect and unique symbols, in either
    // case.
    if (std::string("TtDdBbRrVvWwiu").find(type) == std::string::npos) continue;
    std::string symbol(name);
    // The address sanitizer's marks of exported data are not names of the library.
    if (symbol.rfind("__odr_asan", 0) == 0) continue;
    ++exported;
    // "_Z" begins every Itanium-mangled C++ name.
    EXPECT_NE(symbol.rfind("_Z", 0), 0u) << "C++ name exported: " << symbol;
    EXPECT_TRUE(published.count(symbol)) << "exported but not published: " << symbol;
  }
  EXPECT_GE(exported, 20);
  // One name from each header family must have been parsed; this guards against the regex silently
  // missing declarations.
  for (const char* name : {"XPKInit", "QKmalloc", "gExceptionStackTop", "QKRaise", "RestoreFrame"})
    EXPECT_TRUE(published.count(name)) << name;
}

}  // namespace

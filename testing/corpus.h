#pragma once
// The outside test files in ../shared/corpus, seen from the repo root where the tests run, or from
// the checkout's root when a program runs elsewhere. A test that needs them skips only when that
// folder is absent (a clone without ../shared).

#include <filesystem>
#include <string>

#include "testing/source_tree.h"

inline const std::filesystem::path& CorpusRoot() {
    static const std::filesystem::path root = std::filesystem::is_directory("../shared/corpus")
                                                  ? std::filesystem::path("../shared/corpus")
                                                  : std::filesystem::path(SourcePath("../shared/corpus"));
    return root;
}

inline bool CorpusPresent() { return std::filesystem::is_directory(CorpusRoot()); }

// A file or folder of the corpus, such as "pdf-sample-files/003-pdflatex-image".
inline std::filesystem::path CorpusPath(const std::string& relative) { return CorpusRoot() / relative; }

// Skips the calling test when the corpus folder is absent; in a test body or a fixture's SetUp
// (the test includes gtest).
#define SKIP_WITHOUT_CORPUS()                                                     \
    do {                                                                          \
        if (!CorpusPresent()) GTEST_SKIP() << "../shared/corpus is absent";       \
    } while (0)

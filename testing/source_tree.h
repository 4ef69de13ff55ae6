#pragma once
// Files of the checkout (oracle and peer scripts, test inputs) by their path from its root, so
// that tests and benchmarks find them from any working folder.

#include <string>

#ifndef TESSARY_SOURCE_DIR
#define TESSARY_SOURCE_DIR "."
#endif

inline std::string SourcePath(const std::string& relative) { return std::string(TESSARY_SOURCE_DIR) + "/" + relative; }

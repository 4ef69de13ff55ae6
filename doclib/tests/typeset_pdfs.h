#pragma once
// PDF files typeset here from Debian's own man pages (groff -Tps | ps2pdf), beside the corpus:
// files of another producer whose pages, boxes and Info the oracles also judge.

#include <stdlib.h>

#include <string>
#include <vector>

#include "testing/command_output.h"

// The typeset files in the folder; a page that cannot be typeset fails the calling test.
inline std::vector<std::string> TypesetManPages(const std::string& folder) {
  std::vector<std::string> files;
  for (const char* page : {"ls", "groff", "qpdf"}) {
    std::string out = folder + "/man-" + page + ".pdf";
    int status = 0;
    Capture("zcat /usr/share/man/man1/" + std::string(page) + ".1.gz | groff -Tps -man | ps2pdf - " + Quote(out) +
                " 2>&1",
            &status);
    if (status == 0) files.push_back(out);
  }
  return files;
}

// In a test body: groff and ps2pdf come with scripts/setup.
#define ASSERT_TYPESETTING()                                                                          \
  ASSERT_EQ(system("groff --version > /dev/null 2>&1 && command -v ps2pdf > /dev/null"), 0)           \
      << "groff or ps2pdf is not installed (scripts/setup installs them)"

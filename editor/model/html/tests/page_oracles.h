#pragma once
// Outside judges of written pages: tidy's report of errors, and the text and links that
// Python's html.parser reads back.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "testing/command_output.h"

namespace page_oracles {

// The body in a page of HTML 4.01 Transitional, saved under the test's temporary folder.
inline std::string SavePage(const std::string& name, const std::string& body) {
    std::string path = testing::TempDir() + name + ".html";
    std::ofstream(path, std::ios::binary)
        << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
           "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>"
        << body << "</BODY></HTML>\n";
    return path;
}

// tidy -q -e: a page without error kinds exits with 0 (clean) or 1 (warnings only).
inline void ExpectNoTidyErrors(const std::string& path) {
    int status = 0;
    std::string report = Capture("tidy -q -e " + Quote(path) + " 2>&1", &status);
    EXPECT_EQ(report.find("Error"), std::string::npos) << report;
    EXPECT_TRUE(status == 0 || status == 1) << "tidy exit " << status << "\n" << report;
}

// The page's text with white space collapsed, a line end, its links joined by "|", a line end.
inline std::string ReadBack(const std::string& path) {
    int status = 0;
    std::string read =
        Capture("python3 editor/model/html/tests/fixtures/text_and_links.py " + Quote(path), &status);
    EXPECT_EQ(status, 0) << read;
    return read;
}

}  // namespace page_oracles

// The link parsers on every page of real documentation trees: the links they read against
// Python's html.parser, and pages rewritten with every link moved, which must differ from the
// originals only in those values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/foundation/text/file_stream.h"
#include "site/Kernel/links/collect_url_parser.h"
#include "site/Kernel/links/feedthrough_parser.h"
#include "site/Kernel/tests/site_records.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Pages() {
    std::vector<std::string> pages;
    for (const std::string& tree : DocumentationTrees())
        for (const auto& entry :
             fs::recursive_directory_iterator(tree, fs::directory_options::follow_directory_symlink))
            if (entry.path().extension() == ".html" && entry.is_regular_file())
                pages.push_back(entry.path().string());
    std::sort(pages.begin(), pages.end());
    return pages;
}

void PutField(std::string& out, const std::string& field) {
    out += std::to_string(field.size()) + ":" + field;
}

// The oracle's records of the links the collect parser reads from the page.
class TRecordWriter : public TCollectURLParser {
public:
    explicit TRecordWriter(std::string& out) : fOut(out) {}
    void FoundURL(const char* url, int tag) override {
        PutField(fOut, std::to_string(tag));
        PutField(fOut, url);
        fOut += '\n';
        values.push_back(url);
    }
    void Read(const std::string& page) {
        PutField(fOut, page);
        fOut += '\n';
        TFileInputStream in(page.c_str(), 0);
        Parse(&in);
    }
    std::vector<std::string> values;

private:
    std::string& fOut;
};

// Runs the oracle over the records; answers its report.
std::string Judge(const ScratchFolder& scratch, const std::string& records) {
    ScratchFolder::Put(scratch.Path("records"), records);
    int status = 0;
    std::string report =
        Capture("python3 site/Kernel/links/tests/links_oracle.py " + Quote(scratch.Path("records")), &status);
    EXPECT_EQ(status, 0) << report;
    return report;
}

// Every link but in-page anchors goes into "moved/", or back out of it.
class TMovingCopy : public TFeedthroughParser {
public:
    explicit TMovingCopy(bool back) : fBack(back) {}
    const char* FilterURL(char* value, const char*, int) override {
        if (*value == '#')
            return value;
        ++filtered;
        if (fBack) {
            if (fAnswer.assign(value).rfind("moved/", 0) != 0)
                return nullptr;  // every value was moved: the copy fails the round trip
            fAnswer.erase(0, 6);
        } else {
            fAnswer = std::string("moved/") + value;
        }
        return fAnswer.c_str();
    }
    void Write(const char* bytes, size_t length) override { out.append(bytes, length); }
    std::string out;
    int filtered = 0;

private:
    bool fBack;
    std::string fAnswer;
};

// Where two texts part, with a little of each from there; empty when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b)
        return "";
    size_t at =
        std::mismatch(a.begin(), a.begin() + std::ptrdiff_t(std::min(a.size(), b.size())), b.begin()).first -
        a.begin();
    size_t from = at < 40 ? 0 : at - 40;
    return "at " + std::to_string(at) + ": [" + a.substr(from, 100) + "] vs [" + b.substr(from, 100) + "]";
}

std::string Copy(TMovingCopy& copy, const std::string& bytes) {
    copy.CopyBytes(bytes.data(), int32_t(bytes.size()));
    return copy.out;
}

TEST(RealPages, CollectedLinksAreThoseHtmlParserSees) {
    std::vector<std::string> pages = Pages();
    ASSERT_GT(pages.size(), 300u);
    std::string records;
    size_t links = 0;
    for (const std::string& page : pages) {
        TRecordWriter reader(records);
        reader.Read(page);
        links += reader.values.size();
    }
    ScratchFolder scratch;
    std::string report = Judge(scratch, records);
    EXPECT_EQ(report,
              "pages " + std::to_string(pages.size()) + " links " + std::to_string(links) + " differing 0\n");
    EXPECT_GT(links, 20000u);
}

TEST(RealPages, RewrittenPagesDifferOnlyInTheMovedValues) {
    // Every fourth page, moved out and back: the way back gives every byte of the original, and
    // html.parser reads the moved page's links as the moved values.
    std::vector<std::string> pages = Pages();
    ScratchFolder scratch;
    std::string records;
    size_t moved = 0;
    for (size_t i = 0; i < pages.size(); i += 4) {
        std::string original = ScratchFolder::Contents(pages[i]);
        TMovingCopy out(false), back(true);
        std::string rewritten = Copy(out, original);
        ASSERT_EQ(FirstDifference(Copy(back, rewritten), original), "") << pages[i];
        std::string copy = scratch.Path("page" + std::to_string(i) + ".html");
        ScratchFolder::Put(copy, rewritten);
        std::string ignored;
        TRecordWriter originalLinks(ignored), movedLinks(records);
        originalLinks.Read(pages[i]);
        movedLinks.Read(copy);
        ASSERT_EQ(originalLinks.values.size(), movedLinks.values.size()) << pages[i];
        for (size_t k = 0; k < originalLinks.values.size(); ++k) {
            if (originalLinks.values[k][0] == '#')
                continue;
            EXPECT_EQ(movedLinks.values[k], "moved/" + originalLinks.values[k]) << pages[i];
        }
        moved += size_t(out.filtered);
    }
    std::string report = Judge(scratch, records);
    EXPECT_NE(report.find("differing 0\n"), std::string::npos) << report;
    EXPECT_GT(moved, 5000u);
}

}  // namespace

// Python's html.parser as the oracle of the tokenizer: real pages nobody here wrote (the Debian
// Reference, installed by scripts/setup) and a page of the constructs the editor meets most
// must give the same tags, attribute names and values, comments and text.
//
// Where the two differ by design, both sides are brought to one form before they are compared:
// - Text: runs of whitespace collapse into one space here, and whitespace before and after a tag
//   collapses across it; so adjacent texts are joined, whitespace runs become one space and the
//   ends are trimmed, on both sides.
// - A processing instruction ("<?xml ...?>") is read here as a tag whose name begins with "?";
//   it is compared by its name, as Python's first word of it.
// - XHTML's empty-tag slash ("<br/>", "<a id="x"/>") is read here as a name ended by "/" (an
//   unknown tag of that name) or as an attribute "/" without value; the names are compared in
//   lower case whether or not the tag table knows them, and a valueless "/" pair is dropped.
// - A declaration is compared by its name; the tag table knows only !DOCTYPE.
// - SCRIPT and STYLE content is read raw, as the head context asks the tokenizer to.
// Constructs not both support are left out of the written page: entities beyond the 108 of the
// table (Python knows HTML5's), an entity ended by a space ("&amp y" is "&y" here), single
// quotes in a tag outside a value, comments written "<!-->".

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/model/fonts/script_system.h"
#include "editor/model/html/page_parser.h"

namespace {

namespace fs = std::filesystem;

const char kReferencePages[] = "/usr/share/debian-reference";
const char kEventsScript[] = "editor/model/html/tests/fixtures/html_events.py";

std::string Collapse(const std::string& text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(tolower((unsigned char)c));
    return s;
}

// Events in one form: "S name pairs...", "E name", "D name", "C text", "T text".
class TEventList {
public:
    std::vector<std::string> events;

    void Add(const std::string& event) {
        FlushText();
        events.push_back(event);
    }
    void AddText(const std::string& text) { pending += text; }
    void FlushText() {
        std::string text = Collapse(pending);
        pending.clear();
        if (!text.empty()) events.push_back("T\t" + text);
    }

private:
    std::string pending;
};

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.push_back("");
    return fields;
}

// Python's events of each page, read by one run of the script.
std::map<std::string, std::vector<std::string>> PythonEvents(const std::vector<fs::path>& pages) {
    std::string command = std::string("python3 ") + kEventsScript;
    for (const fs::path& page : pages) command += " '" + page.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    std::string output;
    if (pipe) {
        char chunk[65536];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    std::map<std::string, std::vector<std::string>> events;
    TEventList list;
    std::string page;
    auto finish = [&] {
        list.FlushText();
        if (!page.empty()) events[page] = list.events;
        list.events.clear();
    };
    std::stringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f = Split(line);
        if (f.size() < 2) continue;
        if (f[0] == "F") {
            finish();
            page = f[1];
        } else if (f[0] == "T") {
            list.AddText(Unescape(f[1]));
        } else if (f[0] == "P") {
            std::string instruction = Unescape(f[1]);
            list.Add("P\t" + Lower(instruction.substr(0, instruction.find_first_of(" \t\r\n?"))));
        } else {
            std::string event = f[0] + "\t" + f[1];
            for (size_t i = 2; i < f.size(); i++) event += "\t" + Unescape(f[i]);
            list.Add(event);
        }
    }
    finish();
    return events;
}

class TOracleParser : public TPageParser {
public:
    TEventList list;

    void Tag(int16_t code, int isEnd, const char* name) override {
        if (code == 1) {
            list.Add("D\tdoctype");
            return;
        }
        Record(isEnd, name);
        if (!isEnd && code == 56) BeginRawText("SCRIPT");
    }
    void UnknownTag(int isEnd, const char* name, const char*) override {
        if (name[0] == '?') {
            list.Add("P\t" + Lower(name + 1));
            return;
        }
        Record(isEnd, name);
        if (!isEnd && Lower(name) == "style") BeginRawText("STYLE");
    }
    void Comment(const char* text) override { list.Add(std::string("C\t") + text); }
    void Text(const char* text) override { list.AddText(text); }
    void UnknownEntity(const char* text) override { list.AddText(text); }

    void Record(int isEnd, const char* name) {
        std::string event = std::string(isEnd ? "E\t" : "S\t") + Lower(name);
        if (!isEnd) {
            for (int i = 0; i < GetAttributeCount(); i++) {
                const char* pairName;
                const char* value;
                GetAttributeAt(i, &pairName, &value);
                if (HasNoValue(value)) {
                    if (std::string(pairName) != "/") event += "\t" + Lower(pairName) + "=<none>";
                    continue;
                }
                std::string decoded = value;
                DecodeEntities(decoded.data());
                event += "\t" + Lower(pairName) + "=" + decoded.c_str();
            }
        }
        list.Add(event);
    }

    std::vector<std::string> Events(const fs::path& page) {
        std::ifstream in(page, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(bytes.empty()) << page;
        ParseBytes(bytes.data(), int32_t(bytes.size()));
        list.FlushText();
        return list.events;
    }
};

// Each page gives the same events on both sides; a failure shows the first place they differ.
void ExpectSameEvents(const std::vector<fs::path>& pages) {
    SetCurrentCharset(kLatinCharset);
    std::map<std::string, std::vector<std::string>> python = PythonEvents(pages);
    for (const fs::path& page : pages) {
        const std::vector<std::string>& theirs = python[page.string()];
        TOracleParser parser;
        std::vector<std::string> ours = parser.Events(page);
        EXPECT_GT(theirs.size(), 5u) << page;
        size_t n = std::min(ours.size(), theirs.size());
        size_t at = 0;
        while (at < n && ours[at] == theirs[at]) at++;
        if (at == n && ours.size() == theirs.size()) continue;
        std::string context;
        for (size_t i = at >= 3 ? at - 3 : 0; i < at; i++) context += "  " + ours[i] + "\n";
        ADD_FAILURE() << page << ": event " << at << " of " << ours.size() << "/" << theirs.size() << " differs\n"
                      << context << "ours:   " << (at < ours.size() ? ours[at] : "<end>") << "\n"
                      << "python: " << (at < theirs.size() ? theirs[at] : "<end>");
    }
}

TEST(HTMLOracle, ReferencePagesTokenizeAsPythonReadsThem) {
    ASSERT_TRUE(fs::is_directory(kReferencePages)) << "scripts/setup installs debian-reference-en";
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(kReferencePages))
        if (entry.path().extension() == ".html" && !fs::is_symlink(entry.path())) pages.push_back(entry.path());
    EXPECT_GE(pages.size(), 10u);
    ExpectSameEvents(pages);
}

TEST(HTMLOracle, WrittenPageOfCommonConstructs) {
    ExpectSameEvents({"editor/model/html/tests/fixtures/constructs.html"});
}

}  // namespace

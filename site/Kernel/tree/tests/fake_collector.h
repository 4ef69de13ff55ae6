#pragma once
// A collector of the tests' own for 'html' files, until the HTML collector is there: every
// href="..." and src="..." is a link and every name="..." an anchor; rewriting changes the
// values alone and leaves every other byte as it was.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "site/Kernel/file_replace.h"
#include "site/Kernel/tree/url_collector.h"

class TFakeCollector : public TURLCollector {
public:
    void CollectURLs(TCompoundProgressIndicator*) override {
        ++collected;
        Walk([this](const std::string& attribute, const std::string& value) -> const char* {
            if (attribute == "name")
                AddAnchor(value.c_str());
            else
                AddLink(value.c_str());
            return value.c_str();
        });
    }
    void FixupURLs(int) override {
        if (!CheckFile())
            return;
        if (GetFileName() == failing)
            throw static_cast<long>(EIO);
        Rewrite([this](const std::string& attribute, const std::string& value) -> const char* {
            return attribute == "name" ? RenameAnchorName(value.c_str()) : TranslateURL(value.c_str());
        });
    }
    void DeleteURLs(int) override {
        Rewrite([this](const std::string& attribute, const std::string& value) -> const char* {
            return attribute == "name" ? value.c_str() : TranslateURL(value.c_str());
        });
    }

    int collected = 0;
    // The file whose rewrite fails.
    std::string failing;

private:
    // Hands each value to take, which answers its new value (null: the attribute goes), and
    // answers the text with the new values.
    template <class F>
    std::string Walk(F take) {
        std::ifstream in(GetFileName(), std::ios::binary);
        if (!in)
            throw static_cast<long>(errno ? errno : EIO);
        std::stringstream all;
        all << in.rdbuf();
        std::string text = all.str(), out;
        size_t at = 0;
        while (true) {
            size_t best = std::string::npos;
            std::string attribute;
            for (const char* name : {" href=\"", " src=\"", " name=\""}) {
                size_t found = text.find(name, at);
                if (found < best) {
                    best = found;
                    attribute = std::string(name + 1, std::strlen(name) - 3);
                }
            }
            size_t end = best == std::string::npos ? best : text.find('"', best + attribute.size() + 3);
            if (end == std::string::npos)
                break;
            size_t start = best + attribute.size() + 3;
            std::string value = text.substr(start, end - start);
            const char* replaced = take(attribute, value);
            if (replaced)
                out += text.substr(at, start - at) + replaced + '"';
            else
                out += text.substr(at, best - at);
            at = end + 1;
        }
        return out + text.substr(at);
    }
    template <class F>
    void Rewrite(F take) {
        std::string text = Walk(take);
        RewriteFile(GetFileName(),
                    [&](TOutputStream& out) { out.Write(text.data(), static_cast<int>(text.size())); });
    }
};

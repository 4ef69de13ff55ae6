#pragma once
// A tokenizer that records what it hands on, one line per call, for the tokenizer tests.

#include <strings.h>

#include <string>
#include <vector>

#include "editor/model/html/html_parser.h"

// Reads like the page parser (collapsing, entities, joined line ends, text on) unless told.
class TTokenRecorder : public THTMLParser {
public:
    TTokenRecorder() {
        SetCollapseWhitespace(1);
        SetDecodeEntities(1);
        SetEmitText(1);
        SetJoinLineEnds(1);
    }

    // "text:", "tag:", "end:", "unknown:", "/unknown:", "comment:" and "entity:" lines; tags
    // carry their code, names and attribute texts.
    std::vector<std::string> events;
    // SCRIPT and STYLE contents are read raw, as the head context will ask.
    bool rawScripts = false;

    void Tag(int16_t code, int isEnd, const char* name) override {
        events.push_back(std::string(isEnd ? "end:" : "tag:") + std::to_string(code) + ":" + name);
        if (rawScripts && !isEnd && code == 56) BeginRawText("SCRIPT");
    }
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override {
        events.push_back(std::string(isEnd ? "/unknown:" : "unknown:") + name + "|" + attributeText);
        if (rawScripts && !isEnd && strcasecmp(name, "STYLE") == 0) BeginRawText("STYLE");
    }
    void Comment(const char* text) override { events.push_back(std::string("comment:") + text); }
    void Text(const char* text) override { events.push_back(std::string("text:") + text); }
    void UnknownEntity(const char* text) override { events.push_back(std::string("entity:") + text); }

    // The calls made for a page; a long code thrown ends up as a last "thrown:" line.
    std::vector<std::string> Run(const std::string& page) {
        events.clear();
        try {
            ParseBytes(page.data(), int32_t(page.size()));
        } catch (long code) {
            events.push_back("thrown:" + std::to_string(code));
        }
        return events;
    }
};

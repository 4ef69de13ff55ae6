#pragma once
// Reading a page's body into a structure text through the contexts, and writing it back, for the
// tests of the contexts: icons from squares, the page makers installed, LF line ends.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/foundation/text/stream.h"
#include "editor/model/contexts/context_makers.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/contexts/page_context_makers.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/text/structure_text.h"

inline std::string Narrow(const TText& text) {
    std::string out;
    for (long i = 0; i < text.GetLength() - text.HasTerminator(); ++i)
        out += char(text.GetChar(i));
    return out;
}

class PageReadingTest : public testing::Test {
protected:
    // The makers are the process's: each test puts back the ones it found.
    void SetUp() override {
        EnsureGuiApplication();
        TIconBitmapSource::Install(&icons);
        for (int16_t code = 0; code < kCodes; ++code)
            saved[code] = GetSubContextMaker(code);
        InstallPageContextMakers();
    }
    void TearDown() override {
        for (int16_t code = 0; code < kCodes; ++code)
            SetSubContextMaker(code, saved[code]);
        TIconBitmapSource::Install(nullptr);
    }

    // The body text of the page as read.
    static std::unique_ptr<TStructureText> Read(const std::string& page) {
        TFileContext file(TURLHandle::kEmpty);
        TPageParser parser;
        TInputStream stream(
            new TStreamBuffer(int(page.size()), const_cast<char*>(page.data()), int(page.size()), 1));
        return std::unique_ptr<TStructureText>(
            static_cast<TStructureText*>(parser.Parse(&stream, TURLHandle::kEmpty, &file)));
    }

    static std::string Write(TStructureText* text) {
        TOutputStream stream(new TMemoryBuffer(256));
        {
            THTMLWriter writer(&stream);
            writer.SetLineEnd(kLineEndLF);
            writer.WriteStyledText(text, nullptr);
        }
        auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
        memory->Rewind();
        return std::string(memory->GetData(), size_t(memory->GetLength()));
    }

    // The elements of a text belong to whoever shows it: here, to the test.
    static void DeleteElements(TStructureText* text) {
        for (TMark* mark : text->GetMarkList()->Marks())
            if (mark->IsClass(11))
                delete static_cast<TElementMark*>(mark)->GetElement();
    }

    static std::string ReadAndWrite(const std::string& page) {
        std::unique_ptr<TStructureText> text = Read(page);
        std::string written = Write(text.get());
        DeleteElements(text.get());
        return written;
    }

    // Read, write, read again and write again: the second writing equals the first.
    static std::string RoundTrip(const std::string& body) {
        std::string written = ReadAndWrite(body);
        EXPECT_EQ(ReadAndWrite(written), written) << body;
        return written;
    }

    static constexpr int16_t kCodes = 80;
    TSubContextMaker saved[kCodes] = {};
    TSixteenSquareIcons icons;
};

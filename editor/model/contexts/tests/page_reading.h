#pragma once
// Reading small pages in the tests: a page's bytes through the page parser into a file context,
// the body's structure text with its embedded elements, and the page written back.

#include <memory>
#include <string>

#include "editor/foundation/objects/iterator.h"
#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/model/contexts/body_context.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/elements/capsule_element.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/cheap_text.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"
#include "platform/win32/device_context.h"

// The elements of a body text belong to whoever shows it; here, to the read page.
inline void DeleteElements(TStructureText* text) {
    if (!text)
        return;
    TIterator* marks = text->NewMarkIterator();
    while (TObject* mark = marks->Next())
        if (auto* element = dynamic_cast<TElementMark*>(mark))
            delete element->GetElement();
    delete marks;
}

// Icons of the elements the page makes, for as long as the test's first page lives.
struct TPageIcons {
    TPageIcons() {
        EnsureGuiApplication();
        if (!TIconBitmapSource::Get()) {
            TIconBitmapSource::Install(&icons);
            installed = true;
        }
    }
    ~TPageIcons() {
        if (installed)
            TIconBitmapSource::Install(nullptr);
    }
    TSixteenSquareIcons icons;
    bool installed = false;
};

// What a writer wrote into a memory stream, with LF line ends.
struct TWrittenPage {
    TWrittenPage() : stream(new TMemoryBuffer(4096)), writer(&stream) { writer.SetLineEnd(kLineEndLF); }
    std::string Text() {
        stream.Flush();
        auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
        memory->Rewind();
        return std::string(memory->GetData(), size_t(memory->GetLength()));
    }
    TOutputStream stream;
    THTMLWriter writer;
};

struct TReadPage {
    explicit TReadPage(const std::string& page, const TURLHandle& url = TURLHandle()) : file(url) {
        // The document reader starts each page in the default charset.
        SetCurrentCharset(kLatinCharset);
        bytes = page;
        TInputStream stream(new TStreamBuffer(int(bytes.size()), bytes.data(), int(bytes.size()), 1));
        text.reset(static_cast<TStructureText*>(parser.Parse(&stream, url, &file)));
    }
    ~TReadPage() { DeleteElements(text.get()); }

    // The characters of the body text without its terminator, as 8-bit text ("#" for elements).
    std::string Chars() const {
        std::string out;
        for (long i = 0; text && i < text->GetLength() - 1; i++)
            out += char(text->GetChar(i));
        return out;
    }
    int32_t StyleBitsAt(long offset) const {
        TStyleRefPair pair;
        text->GetCharStyleAt(offset, pair);
        return static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues().fBits;
    }
    TAttributeBundle* LinkAt(long offset) const {
        TStyleRefPair pair;
        text->GetCharStyleAt(offset, pair);
        return pair.GetBundle();
    }
    int32_t AlignmentAt(long offset) const {
        TStyleRefPair pair;
        text->GetParaStyleAt(offset, pair);
        return static_cast<TParaStyle*>(pair.GetStyleObject())->GetValues().fAlignment;
    }
    // The kept HTML of the capsule element at offset (an unknown element or a comment).
    std::string KeptAt(long offset) const {
        auto* capsule = dynamic_cast<TCapsuleElement*>(ElementAt(offset));
        if (!capsule || !capsule->GetContent())
            return "";
        std::string out;
        const TCheapText* content = capsule->GetContent();
        for (long i = 0; i < content->GetLength() - 1; i++)
            out += char(content->GetChar(i));
        return out;
    }
    TGraphicElement* ElementAt(long offset) const {
        TElementMark* mark = text->IsEmbeddingAt(offset) ? text->GetMarkAt(offset) : nullptr;
        return mark ? mark->GetElement() : nullptr;
    }

    // The whole page written back as a save writes it, in the code page of the charset; the
    // first call gives the text to a body.
    std::string WriteBack(int32_t charset = kLatinCharset) {
        if (!body)
            body = std::make_unique<TBodyElement>(text.release());
        if (!bodyBundle)
            bodyBundle.reset(file.TakeBodyAttributes());
        TWrittenPage out;
        file.WriteDocumentIn(out.stream, charset, kLineEndLF, body.get(), bodyBundle.get());
        return out.Text();
    }

    TPageIcons icons;
    std::string bytes;
    TFileContext file;
    TPageParser parser;
    std::unique_ptr<TStructureText> text;
    std::unique_ptr<TBodyElement> body;
    std::unique_ptr<TAttributeBundle> bodyBundle;
};

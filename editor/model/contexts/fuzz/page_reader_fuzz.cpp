// Reads the input as a page through the page parser and every parse context, in the charset its
// first byte picks, writes the page back as a save does and reads the written page again; then
// reads the same bytes as page source pasted into a page.

#include <memory>
#include <string>

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/script_services.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/model/contexts/body_context.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/contexts/page_context_makers.h"
#include "editor/model/contexts/source_reading.h"
#include "editor/model/elements/tests/square_icons.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/managers/embedded_text_element.h"
#include "editor/model/text/structure_text.h"
#include "platform/win32/device_context.h"
#include "testing/fuzz_entry.h"

namespace page_reader_fuzz {

constexpr int32_t kCharsets[] = {kLatinCharset, kUTF8Charset, kShiftJISCharset, kEUCJPCharset,
                                 kJISCharset,   kEUCKRCharset, kBig5Charset,    kGB2312Charset};

void NeedPageServices() {
    static TSixteenSquareIcons icons;
    static bool ready = false;
    if (ready)
        return;
    EnsureGuiApplication();
    TIconBitmapSource::Install(&icons);
    InstallPageContextMakers();
    ready = true;
}

// The page read in the charset and written back in it.
std::string ReadAndWrite(const std::string& bytes, int32_t charset) {
    TCharsetSetter setter(charset);
    TFileContext file(TURLHandle("file:///tmp/fuzz/page.html", nullptr));
    TInputStream in(new TStreamBuffer(int32_t(bytes.size()), const_cast<char*>(bytes.data()), int32_t(bytes.size()), 1));
    if (charset != kLatinCharset)
        in.PushBuffer(new TEncoderBuffer(charset));
    TPageParser parser;
    auto body = std::make_unique<TBodyElement>(
        static_cast<TStructureText*>(parser.Parse(&in, file.GetURL(), &file)));
    std::unique_ptr<TAttributeBundle> bundle(file.TakeBodyAttributes());
    TOutputStream out(new TMemoryBuffer(4096));
    file.WriteDocumentIn(out, charset, kLineEndLF, body.get(), bundle.get());
    out.Flush();
    auto* memory = static_cast<TMemoryBuffer*>(out.buffer);
    memory->Rewind();
    return std::string(memory->GetData(), size_t(memory->GetLength()));
}

int FuzzOne(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    NeedPageServices();
    const int32_t charset = kCharsets[data[0] % std::size(kCharsets)];
    // Unknown markup kept (the editor) or dropped (a converter's import).
    const int keepUnknown = (data[0] & 0x80) == 0;
    const std::string page(reinterpret_cast<const char*>(data) + 1, size - 1);
    SetKeepUnknownMarkup(keepUnknown);
    const std::string written = ReadAndWrite(page, charset);
    ReadAndWrite(written, charset);
    std::unique_ptr<TEmbeddedTextElement> pasted(
        ReadSourceAsBody(page.data(), int32_t(page.size()), TURLHandle("file:///tmp/fuzz/page.html", nullptr), charset));
    SetKeepUnknownMarkup(1);
    return 0;
}

FUZZ_ENTRY("page_reader");

}  // namespace page_reader_fuzz

/*
 * Parses page source bytes in a given charset with its own file context and parser. The resulting
 * page text is wrapped in a new text element.
 */
#include "editor/model/contexts/source_reading.h"

#include <memory>
#include <string>

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/script_services.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/model/contexts/body_context.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/managers/embedded_text_element.h"
#include "editor/model/text/structure_text.h"

TEmbeddedTextElement* ReadSourceAsBody(const char* bytes, int32_t length, const TURLHandle& documentURL,
                                       int32_t charset) {
    // The stream reads a copy: the source stays the caller's.
    std::string source(bytes, size_t(length));
    TCharsetSetter setter(charset);
    TInputStream stream(new TStreamBuffer(length, source.data(), length, 1));
    // Non-Latin charsets are decoded through an encoder buffer pushed on the stream.
    if (GetCurrentCharset() != kLatinCharset)
        stream.PushBuffer(new TEncoderBuffer(GetCurrentCharset()));
    TFileContext file(documentURL);
    TPageParser parser;
    // UTF-8 detection is off, so the charset passed in decides how the bytes are read.
    parser.SetDetectUTF8(0);
    std::unique_ptr<TStructureText> text;
    try {
        text.reset(static_cast<TStructureText*>(parser.Parse(&stream, documentURL, &file)));
    } catch (long) {
        // What was read before the failure is pasted.
    }
    // When Parse gives no text, as after a throw, the body context's partial result is detached
    // instead. With no body context the result is null.
    if (!text)
        if (TBodyContext* body = file.GetBodyContext())
            text.reset(body->DetachResult());
    return text ? new TEmbeddedTextElement(text.release()) : nullptr;
}

// Writing a whole document into a stream in its code page, and saving it to its file.

#include "editor/model/contexts/file_context.h"

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/urls/safe_save.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/html_writer.h"

void TFileContext::WriteDocumentIn(TOutputStream& out, int32_t charset, int lineEnd, THTMLElement* bodyElement,
                                   TAttributeBundle* bodyBundle) {
    // Latin runes are the bytes of the page; on a UTF-8 page the writer puts out UTF-8 itself,
    // and an encoder behind it would encode each of those bytes once more.
    bool encoded = charset != kLatinCharset && charset != kUTF8Charset;
    if (encoded)
        out.PushBuffer(new TEncoderBuffer(charset));
    {
        THTMLWriter writer(&out);
        writer.SetLineEnd(lineEnd);
        WriteDocument(writer, bodyElement, bodyBundle);
    }
    if (encoded) {
        out.buffer->FinishOutput();
        out.Flush();
        delete out.PopBuffer();
    }
}

int TFileContext::SaveDocument(const char* path, int32_t charset, int lineEnd, THTMLElement* bodyElement,
                               TAttributeBundle* bodyBundle, std::string* keptAt) {
    return SaveThroughTempFile(
        path, [&](TOutputStream& out) { WriteDocumentIn(out, charset, lineEnd, bodyElement, bodyBundle); }, keptAt);
}

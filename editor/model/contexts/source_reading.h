#pragma once
// Page source read into page text, as pasting source into a page reads it.

#include <cstdint>

#include "editor/foundation/urls/url_handle.h"

class TEmbeddedTextElement;

// A new text flow over the body that the source bytes describe, read in the charset against
// the document's URL; the caller owns it. Null when the source holds no body.
TEmbeddedTextElement* ReadSourceAsBody(const char* bytes, int32_t length, const TURLHandle& documentURL,
                                       int32_t charset);

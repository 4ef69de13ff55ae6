#pragma once
// Test support of the image-map tests: maps read from and written to text in memory.

#include <memory>
#include <string>

#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/image_map.h"
#include "editor/images/map_file.h"
#include "editor/images/tests/image_bytes.h"

// The map of the text as the reader reads it from a stream; null when it does not parse.
inline std::unique_ptr<TImageMap> ReadMap(const std::string& text) {
    std::unique_ptr<TInputStream> stream = StreamOver(text);
    return std::unique_ptr<TImageMap>(TImageMap::ReadMapFile(stream.get()));
}

// What the writer writes for the map.
inline std::string WriteMap(const TImageMap& map, int lineEnd, int form, const TURL* relativeTo = nullptr) {
    TOutputStream out(new TMemoryBuffer(64));
    map.WriteServerMap(&out, lineEnd, form, relativeTo);
    auto* memory = static_cast<TMemoryBuffer*>(out.buffer);
    memory->Rewind();
    return std::string(memory->GetData(), size_t(memory->GetLength()));
}

// What a markup writer writes for the map's MAP block.
inline std::string WriteMapBlock(TImageMap& map, const TRect& imageRect, const TZoomScale& scale) {
    TOutputStream out(new TMemoryBuffer(64));
    {
        TMapTextWriter writer(&out, TURLHandle(), "\n");
        map.WriteMap(&writer, imageRect, scale);
    }
    auto* memory = static_cast<TMemoryBuffer*>(out.buffer);
    memory->Rewind();
    return std::string(memory->GetData(), size_t(memory->GetLength()));
}

inline std::string LinkOf(const TURLHandle& link) { return link.GetURL() ? link.GetAsString(1) : ""; }

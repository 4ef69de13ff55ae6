#pragma once
// Benchmark support for GIF decoding: sample GIFs made by ImageMagick once per run, and giflib
// reading a file's bytes from memory, its peer in every GIF benchmark.

#include <gif_lib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "testing/command_output.h"
#include "testing/scratch_folder.h"

struct TGifSample {
    const char* name;
    const char* make;  // convert arguments before the output file
};

// The bytes of the sample, made the first time they are asked for; throws when convert fails.
inline const std::string& GifSampleBytes(const TGifSample& sample)
{
    static ScratchFolder folder;
    static std::map<std::string, std::string> made;
    auto found = made.find(sample.name);
    if (found != made.end())
        return found->second;
    const std::string path = folder.Path(std::string(sample.name) + ".gif");
    int status = 0;
    Capture(std::string("convert ") + sample.make + " " + Quote(path), &status);
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (status != 0 || bytes.empty())
        throw std::runtime_error("convert could not make " + path);
    return made[sample.name] = std::move(bytes);
}

// giflib's input function over bytes in memory: DGifOpen(&reader, ReadGifFromMemory, &error).
struct TGifMemoryReader {
    const std::string* bytes;
    size_t at;
};

inline int ReadGifFromMemory(GifFileType* gif, GifByteType* to, int size)
{
    TGifMemoryReader* reader = static_cast<TGifMemoryReader*>(gif->UserData);
    const size_t n = std::min(size_t(size), reader->bytes->size() - reader->at);
    memcpy(to, reader->bytes->data() + reader->at, n);
    reader->at += n;
    return int(n);
}

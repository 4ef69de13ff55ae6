/*
 * Keeps a process-wide map from format code to reader function, and ReadImageOfFormat calls the
 * installed reader, or answers null when there is none.
 */
#include "editor/foundation/urls/image_reading.h"

#include <map>

namespace {

std::map<int, TImageReadFunction>& Readers()
{
    static std::map<int, TImageReadFunction> readers;
    return readers;
}

}  // namespace

void SetImageReader(int format, TImageReadFunction read)
{
    // A null reader erases the entry, so lookup answers null instead of calling it.
    if (read)
        Readers()[format] = read;
    else
        Readers().erase(format);
}

TAbstractImageHandle* ReadImageOfFormat(int format, TInputStream* stream, int fresh)
{
    auto found = Readers().find(format);
    return found == Readers().end() ? nullptr : found->second(stream, fresh);
}

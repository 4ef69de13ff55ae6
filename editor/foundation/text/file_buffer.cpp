/*
 * Reads and writes a C file as the bottom buffer of a stream. Open records the starting offset,
 * raw reads and writes put C errors into openError rather than answering them, and text reads
 * collapse CR LF to LF. SyncDevice closes the file, and every raw call after it answers -1.
 */
#include "editor/foundation/text/file_buffer.h"

#include <cerrno>

namespace {
constexpr int kFileStorage = 1024;
}

TFileBuffer::TFileBuffer(const char* path, int mode, int text)
    : TStreamBuffer(kFileStorage, nullptr, 0, 0), file(nullptr), textRead(text && mode == kFileRead) {
    // Row 0 holds the binary modes and row 1 the text modes, indexed by mode, so kFileWrite with
    // text gives "w".
    static const char* const kModes[2][3] = {{"rb", "wb", "ab"}, {"r", "w", "a"}};
    if (mode < kFileRead || mode > kFileAppend) {
        openError = EINVAL;
        return;
    }
    Open(path, kModes[text ? 1 : 0][mode]);
}

TFileBuffer::~TFileBuffer() {
    if (file)
        std::fclose(file);
}

void TFileBuffer::Open(const char* path, const char* mode) {
    errno = 0;
    file = path && *path ? std::fopen(path, mode) : nullptr;
    if (!file) {
        // A null or empty path calls no fopen and leaves errno at 0, so the failure is reported as
        // ENOENT.
        openError = errno ? errno : ENOENT;
        return;
    }
    long at = std::ftell(file);
    baseOffset = at > 0 ? static_cast<int32_t>(at) : 0;
}

int TFileBuffer::IsOpen() { return file != nullptr; }

int TFileBuffer::ReadRaw(char* area, int count) {
    if (!file)
        return -1;
    errno = 0;
    size_t got = std::fread(area, 1, static_cast<size_t>(count), file);
    // The error is recorded and cleared so the next read can try again, and the bytes already read
    // are still answered.
    if (std::ferror(file)) {
        openError = errno ? errno : EIO;
        std::clearerr(file);
    }
    if (textRead)
        got = JoinLineEnds(area, got);
    return static_cast<int>(got);
}

size_t TFileBuffer::JoinLineEnds(char* area, size_t length) {
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        // Example: "a\r\nb" is kept as "a\nb", so the length goes from 4 to 3. A lone CR not
        // followed by LF is kept.
        if (area[i] == '\r') {
            // A CR that ends the block looks at the next byte of the file.
            int following = i + 1 < length ? static_cast<unsigned char>(area[i + 1]) : std::getc(file);
            if (i + 1 == length && following != EOF)
                std::ungetc(following, file);
            if (following == '\n')
                continue;
        }
        area[kept++] = area[i];
    }
    return kept;
}

int TFileBuffer::WriteRaw(const char* bytes, int count) {
    if (!file)
        return -1;
    errno = 0;
    size_t written = std::fwrite(bytes, 1, static_cast<size_t>(count), file);
    // Flushing after every write makes a failed write show up at once. A failure answers 0, not
    // -1.
    if (std::fflush(file) != 0 || written != static_cast<size_t>(count) || std::ferror(file)) {
        openError = errno ? errno : EIO;
        std::clearerr(file);
        return 0;
    }
    return static_cast<int>(written);
}

void TFileBuffer::SyncDevice() {
    if (!file)
        return;
    errno = 0;
    if (std::fclose(file) != 0)
        openError = errno ? errno : EIO;
    file = nullptr;
}

int32_t TFileBuffer::SeekRaw(int32_t offset, int whence) {
    EmptyStorage();
    if (!file)
        return -1;
    int origin = whence == 0 ? SEEK_SET : whence == 2 ? SEEK_END : SEEK_CUR;
    if (std::fseek(file, offset, origin) != 0)
        return -1;
    baseOffset = static_cast<int32_t>(std::ftell(file));
    return baseOffset;
}

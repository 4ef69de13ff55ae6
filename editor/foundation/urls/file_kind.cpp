/*
 * Holds a process-wide table of file kinds, each a four-character type and creator with lower-case
 * extensions and an optional content test. GetFileTypeByExtension takes the first kind, in table
 * order, that lists the name's extension. GetFileType can then sniff: when asked to, and when the
 * extension gave unknown or 'text', it opens the file and takes the first kind whose test accepts.
 * AddFileExtension and SetFileContentTest find a kind by type and creator and append a new one
 * when none matches, so added kinds are tried after the built-in ones.
 */
#include "editor/foundation/urls/file_kind.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "editor/foundation/text/file_stream.h"
#include "platform/win32/path_form.h"

namespace {

// The markup and control-byte tests look at no more than this many leading bytes.
constexpr int kSniffLength = 256;

struct TFileKind {
    int type;
    int creator;
    std::vector<std::string> extensions;
    TFileContentTest test;
};

// Reads up to count bytes of the stream's start and puts the stream back when asked.
int ReadStart(TInputStream* stream, unsigned char* area, int count, int rewind) {
    // The seek back happens even after a failed read, so the next test starts at 0; a negative
    // read counts as zero bytes and fails every signature test.
    int got = stream->Read(reinterpret_cast<char*>(area), count);
    if (rewind)
        stream->Seek(0, 0);
    return got < 0 ? 0 : got;
}

// Accepts at once on '<!', or when a '<' followed by a letter is later closed by '>'. It rejects
// on a '>' seen before any tag opened, on a second '<' inside an open tag, or on a '<' in the last
// two bytes. Example: "<p>" opens the tag at 0 and closes it at 2, so it is accepted; "a>b" meets
// '>' first and is rejected.
int MarkupTest(TInputStream* stream, int rewind) {
    unsigned char bytes[kSniffLength];
    int length = ReadStart(stream, bytes, kSniffLength, rewind);
    bool tagOpen = false;
    for (int i = 0; i < length; ++i) {
        if (bytes[i] == '<') {
            if (i >= length - 2 || tagOpen)
                return 0;
            if (bytes[i + 1] == '!')
                return 1;
            if (std::isalpha(bytes[i + 1]))
                tagOpen = true;
        } else if (bytes[i] == '>') {
            return tagOpen;
        }
    }
    return 0;
}

int SignatureTest(TInputStream* stream, int rewind, const char* signature, int length) {
    unsigned char bytes[8];
    // Callers keep length within the 8-byte buffer; a short read is no match.
    return ReadStart(stream, bytes, length, rewind) == length && std::memcmp(bytes, signature, length) == 0;
}

int PDFTest(TInputStream* stream, int rewind) { return SignatureTest(stream, rewind, "%PDF-", 5); }

// The image readers' signatures, as the image subsystem defines its formats.
int GIFTest(TInputStream* stream, int rewind) {
    unsigned char bytes[6];
    // Both the 87a and 89a headers count.
    return ReadStart(stream, bytes, 6, rewind) == 6 &&
           (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0);
}

int JPEGTest(TInputStream* stream, int rewind) { return SignatureTest(stream, rewind, "\xFF\xD8\xFF", 3); }

int BMPTest(TInputStream* stream, int rewind) { return SignatureTest(stream, rewind, "BM", 2); }

// Any byte of 128 or more, or any byte below 32 that is not whitespace, marks the start as binary;
// an empty file has no such byte and so is not binary.
int ControlByteTest(TInputStream* stream, int rewind) {
    unsigned char bytes[kSniffLength];
    int length = ReadStart(stream, bytes, kSniffLength, rewind);
    for (int i = 0; i < length; ++i)
        if (bytes[i] >= 128 || (bytes[i] < 32 && !std::isspace(bytes[i])))
            return 1;
    return 0;
}

std::vector<TFileKind>& Kinds() {
    // Order matters, because both lookup and sniffing take the first match. Markup is tested
    // before the signatures, the broad control-byte test comes after them, and only kinds without
    // tests follow it.
    static std::vector<TFileKind> kinds = {
        {'html', kUnknownKind, {"html", "htm", "shtml"}, MarkupTest},
        {'img ', 'igif', {"gif"}, GIFTest},
        {'img ', 'ijpg', {"jpeg", "jpg", "jfif"}, JPEGTest},
        {'img ', 'ibmp', {"bmp", "dib"}, BMPTest},
        {'imap', kUnknownKind, {"map"}, nullptr},
        {'pdf ', kUnknownKind, {"pdf"}, PDFTest},
        {'snd ', 'saif', {"aiff", "aif"}, nullptr},
        {'snd ', 'swav', {"wav"}, nullptr},
        {'snd ', 'sulw', {"au"}, nullptr},
        {'snd ', 'smac', {"snd"}, nullptr},
        {'snd ', 'midi', {"midi", "mid"}, nullptr},
        {'vdeo', 'mpeg', {"mpg", "mpeg"}, nullptr},
        {'vdeo', 'MooV', {"mov", "moov", "qt"}, nullptr},
        {'vdeo', 'avi ', {"avi"}, nullptr},
        {'data', kUnknownKind, {"z", "tar", "hqx", "gz", "ps", "zip", "sit", "cpt"}, ControlByteTest},
        {'cgi ', kUnknownKind, {"p", "cgi"}, nullptr},
        {'text', kUnknownKind, {"txt", "text", "c", "cpp", "h"}, nullptr},
        {'java', kUnknownKind, {"class"}, nullptr},
    };
    return kinds;
}

}  // namespace

const char* GetFileExtension(const char* name) {
    static std::string area;
    // The whole name is lower-cased first, so the answer compares directly against the lower-case
    // table entries.
    area = name ? name : "";
    for (char& c : area)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A dot in a folder's name is no extension of the file.
    size_t dot = area.rfind('.');
    size_t separator = area.rfind(kPathSeparator);
    // Example: "Page.HTML" gives "html". A trailing dot gives an empty text rather than null, and
    // that matches no table entry.
    if (dot == std::string::npos || (separator != std::string::npos && separator > dot))
        return nullptr;
    return area.c_str() + dot + 1;
}

int GetFileTypeByExtension(const char* name, int* creator) {
    int ignored;
    // A null creator is pointed at a local, so the writes below need no checks.
    if (!creator)
        creator = &ignored;
    *creator = kUnknownKind;
    const char* extension = GetFileExtension(name);
    if (!extension)
        return kUnknownKind;
    for (const TFileKind& kind : Kinds())
        for (const std::string& known : kind.extensions)
            if (known == extension) {
                *creator = kind.creator;
                return kind.type;
            }
    return kUnknownKind;
}

int GetFileKind(const char* name) { return GetFileTypeByExtension(name, nullptr); }

int GetFileType(const char* path, int* creator, int sniff) {
    int ignored;
    if (!creator)
        creator = &ignored;
    int type = GetFileTypeByExtension(path, creator);
    // Without sniffing, or when the extension already named a kind other than 'text', the
    // extension decides; a .txt file may still be sniffed into another kind.
    if (!sniff || (type != kUnknownKind && type != 'text'))
        return type;
    TFileInputStream stream(path, 0);
    // A file that can't be opened keeps the extension's answer.
    if (stream.state != kStreamGood)
        return type;
    for (const TFileKind& kind : Kinds()) {
        // Each test rewinds, so every test sees the file from byte 0; kinds without a test are
        // skipped.
        if (kind.test && kind.test(&stream, 1)) {
            *creator = kind.creator;
            return kind.type;
        }
    }
    // When no test accepts, the extension's type stands, along with the creator it set.
    return type;
}

// This is a linear search for the exact type and creator pair. With add set, a kind with no
// extensions and no test is appended, so the answer is never -1.
int GetFileKindIndex(int type, int creator, int add) {
    std::vector<TFileKind>& kinds = Kinds();
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].type == type && kinds[i].creator == creator)
            return static_cast<int>(i);
    if (!add)
        return -1;
    kinds.push_back({type, creator, {}, nullptr});
    return static_cast<int>(kinds.size() - 1);
}

void AddFileExtension(const char* extension, int type, int creator) {
    // Stored lower-case to match GetFileExtension's answer, which excludes the dot; an extension
    // given with a leading dot would never match.
    std::string lower = extension ? extension : "";
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Kinds()[GetFileKindIndex(type, creator, 1)].extensions.push_back(lower);
}

void SetFileContentTest(TFileContentTest test, int type, int creator) {
    // This replaces any earlier test of the kind, and the kind's place in the table decides when
    // it runs during sniffing.
    Kinds()[GetFileKindIndex(type, creator, 1)].test = test;
}

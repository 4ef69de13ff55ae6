/*
 * Reads the version resource straight out of a portable executable file and answers queries into
 * it. VersionResource walks the headers, the section table and the three-level resource directory,
 * then copies out the raw block. GetFileVersionInfoSize reports twice that block's size, and
 * GetFileVersionInfo copies the block to the front of a zeroed buffer that large. VerQueryValue
 * walks the block's nested nodes by a backslash path, matching keys case-insensitively. It returns
 * binary values in place and narrows 16-bit text values into the buffer's spare second half, so it
 * needs a buffer filled by GetFileVersionInfo.
 */
#include "platform/win32/version_info.h"

#include <strings.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kVersionResourceType = 16;
constexpr int kResourceDirectory = 2;

uint16_t Word(const std::vector<unsigned char>& bytes, size_t at) {
    // Reads are little-endian, and a read past the end yields 0, so a truncated file shows up as
    // zero fields in the later checks.
    return at + 2 <= bytes.size() ? uint16_t(bytes[at] | bytes[at + 1] << 8) : 0;
}

uint32_t Long(const std::vector<unsigned char>& bytes, size_t at) {
    return at + 4 <= bytes.size() ? uint32_t(Word(bytes, at) | uint32_t(Word(bytes, at + 2)) << 16) : 0;
}

// The file offset of a relative virtual address, through the section that holds it.
bool FileOffset(const std::vector<unsigned char>& file, size_t sections, int count, uint32_t rva,
                size_t& offset) {
    for (int i = 0; i < count; ++i) {
        // Section records follow one another 40 bytes apart.
        size_t section = sections + size_t(i) * 40;
        uint32_t address = Long(file, section + 12), virtualSize = Long(file, section + 8);
        uint32_t rawSize = Long(file, section + 16), raw = Long(file, section + 20);
        // The larger of the two sizes bounds the section, so an address past the raw data but
        // within the virtual size still maps to an offset.
        uint32_t extent = virtualSize > rawSize ? virtualSize : rawSize;
        if (rva >= address && rva < address + extent) {
            offset = size_t(raw) + (rva - address);
            return true;
        }
    }
    return false;
}

// The first entry of a resource directory with the id (any id for 0), as the offset of what it
// points at within the resource section, or 0.
uint32_t DirectoryEntry(const std::vector<unsigned char>& file, size_t base, uint32_t directory,
                        uint32_t id) {
    size_t at = base + directory;
    // Named entries come before id entries and are always skipped. With id 0, the first id entry
    // is taken.
    int named = Word(file, at + 12), ids = Word(file, at + 14);
    for (int i = 0; i < named + ids; ++i) {
        size_t entry = at + 16 + size_t(i) * 8;
        uint32_t name = Long(file, entry);
        if (i < named || (id && name != id))
            continue;
        return Long(file, entry + 4);
    }
    return 0;
}

// The raw VS_VERSIONINFO block of a portable executable; empty when there is none.
std::vector<unsigned char> VersionResource(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Files shorter than 64 bytes or not starting with "MZ" are rejected.
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z')
        return {};
    // The header offset is read from 0x3C, and the four bytes at that offset must match the fixed
    // signature.
    size_t pe = Long(file, 0x3C);
    if (Long(file, pe) != 0x00004550)
        return {};
    int sectionCount = Word(file, pe + 6);
    size_t optional = pe + 24, sections = optional + Word(file, pe + 20);
    uint16_t magic = Word(file, optional);
    // The data directories start 112 or 96 bytes into the optional header depending on its magic.
    // Any other magic leaves directories equal to optional and ends the search.
    size_t directories = optional + (magic == 0x20B ? 112 : magic == 0x10B ? 96 : 0);
    if (directories == optional)
        return {};
    // Directory entries are 8 bytes each, so the resource entry sits 16 bytes in.
    uint32_t resourceRVA = Long(file, directories + kResourceDirectory * 8);
    size_t base;
    if (!resourceRVA || !FileOffset(file, sections, sectionCount, resourceRVA, base))
        return {};
    // Type, name and language: the upper bit marks a sub-directory.
    uint32_t type = DirectoryEntry(file, base, 0, kVersionResourceType);
    // The type and name levels must point at sub-directories and the language level at a data
    // entry. All these offsets are relative to base.
    if (!(type & 0x80000000u))
        return {};
    uint32_t name = DirectoryEntry(file, base, type & 0x7FFFFFFFu, 0);
    if (!(name & 0x80000000u))
        return {};
    uint32_t language = DirectoryEntry(file, base, name & 0x7FFFFFFFu, 0);
    if (!language || (language & 0x80000000u))
        return {};
    size_t entry = base + language, data;
    uint32_t size = Long(file, entry + 4);
    // The data entry holds the block's address and then its size. The block must fit inside the
    // file and be at least six bytes long.
    if (!FileOffset(file, sections, sectionCount, Long(file, entry), data) || data + size > file.size() ||
        size < 6)
        return {};
    std::vector<unsigned char> block(file.begin() + long(data), file.begin() + long(data + size));
    // The block's own length bounds every walk through it.
    uint16_t length = Word(block, 0);
    // A length word shorter than a header, or longer than the resource data, is refused.
    if (length < 6 || length > block.size())
        return {};
    return block;
}

// Rounds up to a multiple of 4, so 6 becomes 8 and 8 stays 8.
size_t Align(size_t at) { return (at + 3) & ~size_t(3); }

// A node of the block: its key, its value and its children.
struct Node {
    // end is start plus the node's length word, and it bounds everything read for the node.
    size_t start, end;
    std::string key;
    size_t value, valueLength;  // valueLength in bytes
    // Offset of the first child, the aligned position just past the value.
    size_t children;
    // Set when the type word is 1, in which case the header's value length counts 16-bit
    // characters.
    bool text;
};

bool ReadNode(const unsigned char* block, size_t limit, size_t at, Node& node) {
    // The six header bytes are copied only if they lie within limit, so Word cannot read beyond
    // the node's parent.
    std::vector<unsigned char> header(block + at, block + (at + 6 <= limit ? at + 6 : at));
    if (header.size() < 6)
        return false;
    size_t length = Word(header, 0), valueLength = Word(header, 2);
    node.text = Word(header, 4) == 1;
    if (length < 6 || at + length > limit)
        return false;
    node.start = at;
    node.end = at + length;
    node.key.clear();
    size_t c = at + 6;
    // The key is read as 16-bit characters up to a zero character or the node's end. Characters
    // above 255 become '?'.
    for (; c + 1 < node.end && (block[c] | block[c + 1]); c += 2)
        node.key += char(block[c + 1] ? '?' : block[c]);
    node.value = Align(c + 2);
    // A text value of 5 characters takes 10 bytes.
    node.valueLength = node.text ? valueLength * 2 : valueLength;
    // A value claiming to run past the node is cut at the node's end, or to nothing if it starts
    // past it.
    if (node.value + node.valueLength > node.end)
        node.valueLength = node.value <= node.end ? node.end - node.value : 0;
    node.children = Align(node.value + node.valueLength);
    return true;
}

bool FindChild(const unsigned char* block, const Node& parent, const std::string& key, Node& child) {
    // Each child starts on a 4-byte boundary after the previous child's end. The walk stops when
    // fewer than 6 bytes remain in the parent.
    for (size_t at = parent.children; at + 6 <= parent.end; at = Align(child.end)) {
        // A malformed child ends the search instead of being skipped.
        if (!ReadNode(block, parent.end, at, child))
            return false;
        if (strcasecmp(child.key.c_str(), key.c_str()) == 0)
            return true;
    }
    return false;
}

}  // namespace

DWORD GetFileVersionInfoSize(const char* path, DWORD* handle) {
    if (handle)
        *handle = 0;
    // Room after the block for the 8-bit copies of its strings, as the queries make them.
    return DWORD(VersionResource(path).size() * 2);
}

BOOL GetFileVersionInfo(const char* path, DWORD, DWORD size, void* buffer) {
    std::vector<unsigned char> block = VersionResource(path);
    // A buffer smaller than GetFileVersionInfoSize's result is refused. Zeroing it first leaves
    // the spare half empty.
    if (block.empty() || size < block.size() * 2)
        return FALSE;
    memset(buffer, 0, size);
    memcpy(buffer, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValue(const void* inBlock, const char* subBlock, void** value, UINT* length) {
    const unsigned char* block = static_cast<const unsigned char*>(inBlock);
    unsigned char* writable = const_cast<unsigned char*>(block);
    Node node;
    // The root is read with no limit, and its own length then bounds every child search below it.
    if (!ReadNode(block, size_t(-1), 0, node))
        return FALSE;
    // total is the block's length, and the spare half for text copies starts there.
    size_t total = node.end;
    std::string path = subBlock ? subBlock : "";
    size_t at = 0;
    // Leading and repeated backslashes are skipped, so an empty path or "\" stays at the root, and
    // "\A\B" descends two levels.
    while (at < path.size()) {
        while (at < path.size() && path[at] == '\\')
            ++at;
        if (at >= path.size())
            break;
        size_t end = path.find('\\', at);
        std::string key = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        Node child;
        if (!FindChild(block, node, key, child))
            return FALSE;
        node = child;
        at = end == std::string::npos ? path.size() : end;
    }
    if (!node.text) {
        // A binary node with no value, such as a container, is reported as not found.
        if (!node.valueLength)
            return FALSE;
        *value = writable + node.value;
        *length = UINT(node.valueLength);
        return TRUE;
    }
    // The 8-bit copy goes to the spare half, where no other value's copy can reach.
    unsigned char* copy = writable + total + node.value / 2;
    // Copying stops at the first zero character or at the value's end, and characters above 255
    // become '?'.
    size_t characters = node.valueLength / 2;
    size_t n = 0;
    for (; n < characters; ++n) {
        uint16_t c = uint16_t(block[node.value + 2 * n] | block[node.value + 2 * n + 1] << 8);
        if (!c)
            break;
        copy[n] = c < 256 ? static_cast<unsigned char>(c) : '?';
    }
    copy[n] = 0;
    *value = copy;
    *length = UINT(n + 1);
    return TRUE;
}

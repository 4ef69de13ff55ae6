#pragma once
// A small program file in the portable executable format whose only resource is a version
// block with the fixed information and the strings given: the fixture of the version readers.

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace pe_version_file {

inline void PutWord(std::string& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + size_t(i)] = char(value >> (8 * i));
}

inline std::string Wide(const std::string& text) {
    std::string wide;
    for (char c : text)
        wide += std::string{c, '\0'};
    return wide + std::string(2, '\0');
}

inline std::string Padded(std::string bytes) {
    while (bytes.size() % 4)
        bytes += '\0';
    return bytes;
}

// One node of the block: length, value length, type, key, value, children.
inline std::string Node(const std::string& key, const std::string& value, uint16_t valueLength, uint16_t type,
                        const std::vector<std::string>& children = {}) {
    std::string node = Padded(std::string(6, '\0') + Wide(key)) + value;
    for (const std::string& child : children)
        node = Padded(node) + child;
    PutWord(node, 0, uint32_t(node.size()), 2);
    PutWord(node, 2, valueLength, 2);
    PutWord(node, 4, type, 2);
    return node;
}

}  // namespace pe_version_file

// The version block: file version major.minor.build.revision in the fixed information, and
// the strings under the language and code-page key (such as "040904E4").
inline std::string VersionBlock(const uint16_t version[4], const std::string& languageKey,
                                const std::vector<std::pair<std::string, std::string>>& strings) {
    using namespace pe_version_file;
    std::string fixed(52, '\0');
    PutWord(fixed, 0, 0xFEEF04BDu, 4);
    PutWord(fixed, 4, 0x00010000u, 4);
    PutWord(fixed, 8, uint32_t(version[0]) << 16 | version[1], 4);
    PutWord(fixed, 12, uint32_t(version[2]) << 16 | version[3], 4);
    std::vector<std::string> values;
    for (const auto& [name, text] : strings)
        values.push_back(Node(name, Wide(text), uint16_t(text.size() + 1), 1));
    std::string table = Node(languageKey, "", 0, 1, values);
    return Node("VS_VERSION_INFO", fixed, 52, 0, {Node("StringFileInfo", "", 0, 1, {table})});
}

// A PE32+ file with one ".rsrc" section holding the block as its version resource.
inline std::string ProgramWithVersion(const std::string& block) {
    using namespace pe_version_file;
    constexpr uint32_t kSectionRVA = 0x1000, kRaw = 0x200, kBlockAt = 0x58;
    std::string resources(kBlockAt, '\0');
    // Type 16, name 1 and language 0x409 directories, then the data entry.
    const uint32_t ids[3] = {16, 1, 0x409};
    for (int level = 0; level < 3; ++level) {
        size_t at = size_t(level) * 0x18;
        PutWord(resources, at + 14, 1, 2);
        PutWord(resources, at + 16, ids[level], 4);
        PutWord(resources, at + 20, level < 2 ? 0x80000000u | uint32_t(at + 0x18) : 0x48u, 4);
    }
    PutWord(resources, 0x48, kSectionRVA + kBlockAt, 4);
    PutWord(resources, 0x4C, uint32_t(block.size()), 4);
    resources += block;

    std::string file(kRaw, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    PutWord(file, 0x3C, 0x40, 4);
    file.replace(0x40, 4, std::string("PE\0\0", 4));
    PutWord(file, 0x44, 0x8664, 2);  // machine
    PutWord(file, 0x46, 1, 2);       // one section
    PutWord(file, 0x54, 240, 2);     // optional header size
    PutWord(file, 0x56, 0x22, 2);
    const size_t optional = 0x58;
    PutWord(file, optional, 0x20B, 2);
    PutWord(file, optional + 108, 16, 4);
    PutWord(file, optional + 112 + 2 * 8, kSectionRVA, 4);
    PutWord(file, optional + 112 + 2 * 8 + 4, uint32_t(resources.size()), 4);
    const size_t section = optional + 240;
    file.replace(section, 5, ".rsrc");
    PutWord(file, section + 8, uint32_t(resources.size()), 4);
    PutWord(file, section + 12, kSectionRVA, 4);
    PutWord(file, section + 16, uint32_t(resources.size()), 4);
    PutWord(file, section + 20, kRaw, 4);
    return file + resources;
}

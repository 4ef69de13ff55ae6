/*
 * Keeps a process-wide map from upper-cased extension text to a kind number. Registration and
 * lookup both pass the extension through Key, so case never matters. InitExtensionKinds seeds the
 * image, text and page extensions.
 */
#include "editor/foundation/urls/extension_kind.h"

#include <cctype>
#include <string>
#include <unordered_map>

namespace {

std::unordered_map<std::string, int>& ExtensionKinds() {
    // The map is built on first use, so a registration from any static initializer finds it ready;
    // 10 is only the initial bucket count.
    static std::unordered_map<std::string, int> kinds(10);
    return kinds;
}

std::string Key(const char* extension) {
    // Null becomes the empty key, so it is stored and found like any other text.
    std::string key = extension ? extension : "";
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

void RegisterExtensionKind(const char* extension, int kind) { ExtensionKinds()[Key(extension)] = kind; }

int GetExtensionKind(const char* extension) {
    auto found = ExtensionKinds().find(Key(extension));
    return found == ExtensionKinds().end() ? -1 : found->second;
}

void InitExtensionKinds() {
    for (const char* image : {".GIF", ".JPG", ".JPEG", ".BMP", ".DIB"})
        RegisterExtensionKind(image, kExtensionImage);
    RegisterExtensionKind(".TXT", kExtensionText);
    RegisterExtensionKind(".HTM", kExtensionPage);
    RegisterExtensionKind(".HTML", kExtensionPage);
}

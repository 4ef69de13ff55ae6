/*
 * Looks up which program opens a MIME type under the XDG base-directory conventions, and separates
 * the program from a command line. AssociationFiles lists the mimeapps.list files from user config
 * down to system data folders. GetDefaultOpenCommand reads each file's Default Applications value
 * and splits it on semicolons. For each id, DesktopEntryCommand searches the DataFolders for a
 * desktop file with a non-empty Exec, and the first one found wins. Every read goes through
 * IniValue, which reopens the file on each call, so no state carries over between calls.
 */
#include "platform/win32/shell_association.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Environment(const char* name, const std::string& fallback) {
    const char* value = getenv(name);
    // A variable that is unset and one set to the empty string both yield the fallback.
    return value && *value ? value : fallback;
}

// With HOME unset, the derived folders start at the root, so the user config folder becomes
// "/.config".
std::string Home() { return Environment("HOME", ""); }

std::vector<std::string> SplitList(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets the loop reach a trailing piece. Empty pieces are dropped, so "a::b:" yields
    // {"a", "b"}, and empty text yields no pieces.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> DataFolders() {
    // The user data folder comes first, so its desktop entries win in DesktopEntryCommand's
    // first-match search.
    std::vector<std::string> folders{Environment("XDG_DATA_HOME", Home() + "/.local/share")};
    for (const std::string& folder :
         SplitList(Environment("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
        folders.push_back(folder);
    return folders;
}

// The mimeapps.list files, most important first.
std::vector<std::string> AssociationFiles() {
    std::vector<std::string> files{Environment("XDG_CONFIG_HOME", Home() + "/.config") + "/mimeapps.list"};
    for (const std::string& folder : SplitList(Environment("XDG_CONFIG_DIRS", "/etc/xdg"), ':'))
        files.push_back(folder + "/mimeapps.list");
    // Data folders' applications/mimeapps.list files come after every config file.
    for (const std::string& folder : DataFolders())
        files.push_back(folder + "/applications/mimeapps.list");
    return files;
}

// The value of key in the section of an ini-style desktop file; empty when absent.
std::string IniValue(const std::string& path, const std::string& section, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // A trailing carriage return is stripped so files with CRLF line endings match the same
        // keys.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Every section header switches matching on or off, so keys are only found under the
            // exact bracketed section name.
            inSection = line == "[" + section + "]";
            continue;
        }
        if (!inSection)
            continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        // Only spaces between the key and '=' are trimmed, so a key written with leading blanks
        // never matches.
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (name != key)
            continue;
        size_t value = line.find_first_not_of(' ', equals + 1);
        // The first matching key wins. A key present with an empty value reads the same as an
        // absent key, and so does an unreadable file.
        return value == std::string::npos ? std::string() : line.substr(value);
    }
    return std::string();
}

std::string DesktopEntryCommand(const std::string& id) {
    for (const std::string& folder : DataFolders()) {
        std::string exec = IniValue(folder + "/applications/" + id, "Desktop Entry", "Exec");
        if (!exec.empty())
            return exec;
    }
    return std::string();
}

}  // namespace

BOOL GetDefaultOpenCommand(const char* mimeType, CString& commandLine) {
    for (const std::string& file : AssociationFiles()) {
        // A MIME type missing from a file yields an empty list, which moves the search on to the
        // next file. Ids whose desktop file has no Exec are skipped.
        for (const std::string& id : SplitList(IniValue(file, "Default Applications", mimeType), ';')) {
            std::string exec = DesktopEntryCommand(id);
            if (!exec.empty()) {
                commandLine = exec.c_str();
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL GetCommandProgram(const char* commandLine, CString& program) {
    const char* at = commandLine ? commandLine : "";
    // A null command line is treated as empty. Leading spaces and tabs are skipped, and a command
    // line with nothing else yields FALSE.
    while (*at == ' ' || *at == '\t')
        ++at;
    std::string word;
    if (*at == '"') {
        // A quoted program runs to the closing quote or the string's end, so "\"my app\" -f" gives
        // "my app". A backslash keeps the next character as is, including a quote.
        for (++at; *at && *at != '"'; ++at) {
            if (*at == '\\' && at[1])
                ++at;
            word += *at;
        }
    } else {
        // An unquoted program ends at the first space or tab.
        while (*at && *at != ' ' && *at != '\t')
            word += *at++;
    }
    if (word.empty())
        return FALSE;
    program = word.c_str();
    return TRUE;
}

/*
 * Builds the file URL text of a local file from its true-cased full path, escaped when asked, in a
 * new array that the caller frees.
 */
#include "editor/foundation/platform_services/std_filename.h"

#include <cstring>
#include <string>

#include "editor/foundation/urls/file_spec.h"
#include "editor/foundation/urls/path_name.h"
#include "editor/foundation/urls/url_escape.h"

char* CreateStdFilename(const TFileSpec& file, int escape) {
    const char* full = file.FullPath();
    if (!full || !*full)
        return nullptr;
    TPathName path(full);
    path.MakeTrueCase();
    std::string text = path.GetPath();
    if (text.empty())
        return nullptr;
    if (escape)
        text = TURLEscapes::EscapeSeparatedFilename(text.c_str(), '/');
    std::string url = "file:///" + text.substr(text[0] == '/' ? 1 : 0);
    if (url.size() > static_cast<size_t>(kMaxStdFilename))
        return nullptr;
    char* answer = new char[url.size() + 1];
    memcpy(answer, url.c_str(), url.size() + 1);
    return answer;
}

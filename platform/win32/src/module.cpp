/*
 * Loads shared libraries by absolute path with dlopen, finds entry points with dlsym and unloads
 * them with dlclose. It also lists the library files in a folder. AfxListModules returns
 * normalised absolute paths, which is the form AfxLoadModule requires.
 */
#include "platform/win32/module.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

HMODULE AfxLoadModule(const char* path, std::string* error) {
    if (path == nullptr || path[0] != '/') {
        if (error)
            *error = "not an absolute path";
        return nullptr;
    }
    // A path holding a slash is taken as it stands: no search, no current folder.
    HMODULE module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr && error) {
        const char* reason = dlerror();
        *error = reason ? reason : "does not load";
    }
    return module;
}

BOOL AfxFreeModule(HMODULE module) { return module != nullptr && dlclose(module) == 0; }

void* AfxGetModuleEntry(HMODULE module, const char* name) {
    return module != nullptr && name != nullptr ? dlsym(module, name) : nullptr;
}

std::vector<std::string> AfxListModules(const char* folder, const char* suffix) {
    std::vector<std::string> paths;
    if (folder == nullptr || suffix == nullptr)
        return paths;
    const std::string ending = suffix;
    std::error_code failed;
    std::filesystem::directory_iterator entries(folder, failed);
    if (failed)
        return paths;
    for (const std::filesystem::directory_entry& entry : entries) {
        std::error_code kind;
        std::string name = entry.path().filename().string();
        // A name must be strictly longer than the suffix, so a file named only the suffix is
        // skipped. is_regular_file follows symbolic links, and an error counts as not a file.
        if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0 &&
            entry.is_regular_file(kind))
            paths.push_back(std::filesystem::absolute(entry.path()).lexically_normal().string());
    }
    // Directory order is unspecified, so sorting gives callers the same order on every run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

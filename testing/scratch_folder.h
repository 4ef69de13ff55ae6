#pragma once
// A fresh folder for one test (or one benchmark run) in $TMPDIR, else /tmp, removed with
// everything in it afterwards.

#include <stdlib.h>
#include <string.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

class ScratchFolder {
public:
    // Throws when no folder can be made: a test then fails in its fixture, a benchmark stops.
    ScratchFolder() {
        const char* parent = getenv("TMPDIR");
        std::string pattern = std::string(parent && *parent ? parent : "/tmp") + "/tessary-test-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no scratch folder " + pattern + ": " + strerror(errno));
        fPath = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(fPath, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(fPath, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return fPath; }
    std::string Path(const std::string& name) const { return fPath + "/" + name; }

    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string fPath;
};

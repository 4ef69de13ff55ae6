/*
 * Makes a unique folder under /tmp on construction and deletes it recursively on destruction; Put
 * and Contents write and read whole files as raw bytes.
 */
#pragma once
// A fresh folder under /tmp for one test, removed with everything in it afterwards.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TTempFolder {
public:
    TTempFolder() {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array; on
        // failure fPath stays empty.
        char pattern[] = "/tmp/tessary-test-XXXXXX";
        if (mkdtemp(pattern))
            fPath = pattern;
        EXPECT_FALSE(fPath.empty()) << "no temporary folder";
    }
    ~TTempFolder() {
        std::error_code ignored;
        // Restores the owner's rights on the folder so removal works even after a test revoked
        // them.
        std::filesystem::permissions(fPath, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(fPath, ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return fPath; }
    std::string Path(const std::string& name) const { return fPath + "/" + name; }

    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Contents(const std::string& path) {
        // An unopenable file yields an empty string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string fPath;
};

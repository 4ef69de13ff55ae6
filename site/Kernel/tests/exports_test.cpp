// libbrevane.so publishes the site core's classes and nothing of the foundation and component
// code linked into it, and loads and unloads cleanly.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "testing/command_output.h"

namespace {

std::string LibraryPath() {
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0)
        return {};
    exe[length] = '\0';
    return (std::filesystem::path(exe).parent_path() / "libbrevane.so").string();
}

}  // namespace

TEST(BrevaneExportsTest, OnlyTheSiteCoresClassesArePublished) {
    std::string library = LibraryPath();
    ASSERT_TRUE(std::filesystem::exists(library)) << library;
    int status = -1;
    std::istringstream symbols(Capture("nm -DC --defined-only " + Quote(library), &status));
    ASSERT_EQ(status, 0) << "nm comes with binutils, which scripts/setup installs";
    // Instances of the standard library's templates are weak copies every module may carry.
    const std::regex library_template(R"(^([\w:<>, ]+ )?(std|__gnu_cxx)::)");
    // The linker's names, and the entry the program's component host calls.
    const std::set<std::string> linker = {"_edata", "_end", "__bss_start", "_init", "_fini", "TessaryComponentEntry"};
    std::set<std::string> published;
    for (std::string line; std::getline(symbols, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type;
        std::getline(fields >> std::ws, name);
        if (std::string("TtDdBbRrVvWwiu").find(type) == std::string::npos || linker.count(name) ||
            name.rfind("__odr_asan", 0) == 0)
            continue;
        if (name.find("brevane::") != std::string::npos) {
            published.insert(name);
            continue;
        }
        EXPECT_TRUE(std::regex_search(name, library_template)) << "exported: " << name;
    }
    for (const char* expected : {"brevane::TSiteURL::CreateURL(char const*, brevane::TURL*)",
                                 "brevane::TURL::GetEscapedString(int) const",
                                 "brevane::TURLHandle::TURLHandle(char const*, brevane::TURL*)",
                                 "brevane::SVQMessage::SendUpdate(brevane::SVQMessage::EVQMessage, brevane::TURL*, "
                                 "brevane::TURL*, char const*)",
                                 "brevane::RewriteFile(char const*, std::function<void (TOutputStream&)> const&)",
                                 "TZQArray<brevane::TURLHandle>::Append(brevane::TURLHandle const&)",
                                 "brevane::TSiteMoveAction::Do(int)", "brevane::MoveToTrash(std::__cxx11::basic_string<"
                                 "char, std::char_traits<char>, std::allocator<char> > const&, brevane::TTrashed*, "
                                 "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >*)"})
        EXPECT_TRUE(published.count(expected)) << "not published: " << expected;
}

TEST(BrevaneExportsTest, TheLibraryLoadsAndUnloads) {
    void* library = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "_ZN7brevane8TSiteURL9CreateURLEPKcPNS_4TURLE"), nullptr);
    EXPECT_EQ(dlclose(library), 0);
}

// A program that used the library exits through the normal exit path: the library's unload then
// runs after the program's static objects are destroyed, and must not touch any of them.
TEST(BrevaneExportsTest, AProgramThatMadeAURLExitsCleanly) {
    std::string library = LibraryPath();
    ASSERT_TRUE(std::filesystem::exists(library)) << library;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            _exit(10);
        using TCreate = void* (*)(const char*, void*);
        auto create = reinterpret_cast<TCreate>(dlsym(handle, "_ZN7brevane8TSiteURL9CreateURLEPKcPNS_4TURLE"));
        if (!create)
            _exit(11);
        if (!create("http://www.example.com/a/b.html", nullptr) || !create("/site/page.html", nullptr))
            _exit(12);
        std::exit(0);  // never closed: the unload runs at exit, after the static destructors
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the program died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

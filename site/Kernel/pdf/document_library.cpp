#include "site/Kernel/pdf/document_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "site/Kernel/pdf/dorrick_entries_private.h"

inline namespace brevane {

namespace {

TDorrickEntries gEntries;
TDorrickAtoms gAtoms;
void* gLibrary = nullptr;
bool gStarted = false;
std::string gLibraryError;
std::string gPath;

// libdorrick.so in the folder of the program's own file.
std::string LibraryBesideProgram() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/libdorrick.so";
}

[[noreturn]] void Fail(const std::string& why) {
    gLibraryError = why;
    gEntries = TDorrickEntries();
    if (gLibrary)
        dlclose(gLibrary);
    gLibrary = nullptr;
    throw static_cast<long>(ELIBACC);
}

}  // namespace

const TDorrickEntries& Dorrick() { return gEntries; }

const TDorrickAtoms& DorrickAtoms() { return gAtoms; }

void LoadDocumentLibrary() {
    if (gStarted)
        return;
    gLibraryError.clear();
    std::string path = gPath.empty() ? LibraryBesideProgram() : gPath;
    gLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!gLibrary) {
        const char* why = dlerror();
        Fail("The document library " + path + " could not be loaded: " + (why ? why : "unknown reason"));
    }
#define BREVANE_DORRICK_BIND(name)                                                              \
    gEntries.name = reinterpret_cast<decltype(gEntries.name)>(dlsym(gLibrary, #name));           \
    if (!gEntries.name)                                                                          \
        Fail("The document library " + path + " has no entry " #name);
    BREVANE_DORRICK_ENTRIES(BREVANE_DORRICK_BIND)
#undef BREVANE_DORRICK_BIND
    XPKInitRecord record{};
    record.size = XPKInitRecordMinSize;
    record.flags = 1;
    record.module = gLibrary;
    if (QKErrorCode code = gEntries.XPKInit(&record)) {
        char text[2000];
        gEntries.QKGetErrorString(code, text, sizeof text);
        Fail("The document library did not start: " + std::string(text));
    }
    try {
        const TDorrickEntries& d = gEntries;
        auto atom = [&](const char* name) { return Checked(d.QKAtomFromString, name); };
        gAtoms = {atom("A"),      atom("AA"),     atom("Annot"),      atom("D"),      atom("Dest"),  atom("Dests"),
                  atom("F"),      atom("GoTo"),   atom("GoToR"),      atom("ImportData"), atom("Launch"),
                  atom("Link"),   atom("Movie"),  atom("Sound"),      atom("SubmitForm"), atom("URI")};
    } catch (const TDorrickRaise&) {
        gEntries.XPKTerm();
        Fail("The document library did not start: it made no names");
    }
    gStarted = true;
    // At exit the library bound here is finalised before the site core's own unload runs (it
    // was loaded later), so it is ended first, from an exit handler of the site core's, which
    // also runs when the site core is unloaded before exit.
    static bool registered = false;
    if (!registered)
        registered = std::atexit([] { UnloadDocumentLibrary(); }) == 0;
}

void UnloadDocumentLibrary() {
    if (!gStarted)
        return;
    gEntries.XPKTerm();
    gStarted = false;
    // The library file stays mapped: a library may keep handlers registered with the process.
}

int IsDocumentLibraryStarted() { return gStarted; }

const std::string& GetDocumentLibraryError() { return gLibraryError; }

void SetDocumentLibraryPath(const char* path) { gPath = path ? path : ""; }

}  // namespace brevane

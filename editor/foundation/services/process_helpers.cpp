#include "editor/foundation/services/process_helpers.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

int GWinUtil::gMajorVersion = 0;
int GWinUtil::gFreeGDI = 100;
int GWinUtil::gFreeUser = 100;
char* GWinUtil::gSavedDirectory = nullptr;

void GWinUtil::Init() {
    // The C heap is the process heap here and is always there.
    utsname name;
    gMajorVersion = uname(&name) == 0 ? atoi(name.release) : 0;
}

void* GWinUtil::Alloc(size_t size) {
    void* block = calloc(1, size ? size : 1);
    if (!block)
        throw kNoMemory;
    return block;
}

void GWinUtil::Free(void* block) { free(block); }

char* GWinUtil::StrDup(const char* text) {
    size_t length = strlen(text);
    char* copy = static_cast<char*>(Alloc(length + 1));
    memcpy(copy, text, length);
    return copy;
}

// The system keeps no fixed pools of GDI and USER resources (as Windows NT does not): they are
// never short.
int GWinUtil::GetFreeGDIResources() {
    gFreeGDI = 100;
    return gFreeGDI;
}

int GWinUtil::GetFreeUserResources() {
    gFreeUser = 100;
    return gFreeUser;
}

void GWinUtil::SaveCurrentDirectory() {
    free(gSavedDirectory);
    gSavedDirectory = nullptr;
    size_t room = 261;
    for (;;) {
        char* buffer = static_cast<char*>(malloc(room));
        if (!buffer)
            return;
        if (getcwd(buffer, room)) {
            gSavedDirectory = buffer;
            return;
        }
        free(buffer);
        if (errno != ERANGE)
            return;
        room *= 2;
    }
}

void GWinUtil::RestoreCurrentDirectory() {
    if (!gSavedDirectory)
        return;
    // A directory that went away is not reported: start-up carries on where it is.
    [[maybe_unused]] int failed = chdir(gSavedDirectory);
    free(gSavedDirectory);
    gSavedDirectory = nullptr;
}

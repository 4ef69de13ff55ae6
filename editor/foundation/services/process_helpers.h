#pragma once
// Process-wide helpers of the shell: heap blocks whose failure is an exception, the probe of
// free system resources, and keeping the current directory across start-up.

#include <cstddef>

class GWinUtil {
public:
    enum EError { kNoMemory = 1 };

    // Takes the process heap and the system's major version; throws kNoMemory without a heap.
    static void Init();
    // A zero-filled block; throws kNoMemory when the heap refuses. Free gives it back.
    static void* Alloc(size_t size);
    static void Free(void* block);
    static char* StrDup(const char* text);

    // Percentages of free resources; the last answers are kept.
    static int GetFreeGDIResources();
    static int GetFreeUserResources();

    // Saving forgets a directory saved before; a system that gives none saves nothing.
    static void SaveCurrentDirectory();
    // Makes the saved directory current again, once.
    static void RestoreCurrentDirectory();

    static int GetMajorVersion() { return gMajorVersion; }

private:
    static int gMajorVersion;
    static int gFreeGDI;
    static int gFreeUser;
    static char* gSavedDirectory;
};

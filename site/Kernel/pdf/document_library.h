#pragma once
// The document library Dorrick as the site core uses it: bound at run time, from the file
// libdorrick.so beside the program, and started on the first document the site core touches.

#include <string>

#include "site/Kernel/brevane_api.h"

inline namespace brevane {

// Binds and starts the library once. A library that cannot be loaded, lacks an entry or does
// not start throws the long ELIBACC, with the reason in GetDocumentLibraryError; nothing is
// kept of a failed try, and the next call tries again.
BREVANE_API void LoadDocumentLibrary();
// Ends the library when it was started (the site core unloads).
BREVANE_API void UnloadDocumentLibrary();
BREVANE_API int IsDocumentLibraryStarted();
// Why the last start failed; empty when it did not.
BREVANE_API const std::string& GetDocumentLibraryError();
// The library file to bind; null gives back the one beside the program. For tests.
BREVANE_API void SetDocumentLibraryPath(const char* path);

}  // namespace brevane

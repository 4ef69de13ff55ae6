// Reads the input as a program file's version information and asks it for strings and the
// fixed information.

#include <string>

#include "editor/foundation/services/version_info.h"
#include "platform/win32/version_info.h"
#include "testing/fuzz_entry.h"
#include "testing/scratch_folder.h"

namespace version_info_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
    static ScratchFolder folder;
    const std::string path = folder.Path("input.exe");
    ScratchFolder::Put(path, std::string(reinterpret_cast<const char*>(data), size));
    CVersionInfo info(path.c_str());
    CString out;
    for (const char* name : {"ProductName", "FileVersion", "", "\\"})
        info.GetString(name, out);
    VS_FIXEDFILEINFO* fixed;
    if (info.GetFixedInfo(&fixed))
        (void)fixed->dwFileVersionMS;
    return 0;
}

FUZZ_ENTRY("version_info");

}  // namespace version_info_fuzz

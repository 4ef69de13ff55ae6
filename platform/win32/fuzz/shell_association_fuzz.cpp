// Reads the input as the desktop's association files: the bytes up to the first NUL are the
// user's mimeapps.list, the rest the desktop entry it may name; then asks for the command that
// opens pages and for the program of that command and of the input itself.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/win32/shell_association.h"
#include "testing/fuzz_entry.h"
#include "testing/scratch_folder.h"

namespace shell_association_fuzz {

// Points a variable of the environment at the scratch folder for one input.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : fName(name) {
        if (const char* old = getenv(name))
            fOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (fOld)
            setenv(fName, fOld->c_str(), 1);
        else
            unsetenv(fName);
    }

private:
    const char* fName;
    std::optional<std::string> fOld;
};

int FuzzOne(const uint8_t* data, size_t size) {
    static ScratchFolder folder;
    static const bool made = std::filesystem::create_directories(folder.Path("config")) &&
                             std::filesystem::create_directories(folder.Path("data/applications"));
    (void)made;
    ScopedVariable config("XDG_CONFIG_HOME", folder.Path("config"));
    ScopedVariable configDirs("XDG_CONFIG_DIRS", folder.Path("none"));
    ScopedVariable dataHome("XDG_DATA_HOME", folder.Path("data"));
    ScopedVariable dataDirs("XDG_DATA_DIRS", folder.Path("none"));
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    ScratchFolder::Put(folder.Path("config/mimeapps.list"), input.substr(0, split));
    ScratchFolder::Put(folder.Path("data/applications/editor.desktop"),
                       split == std::string::npos ? std::string() : input.substr(split + 1));
    CString command, program;
    for (const char* type : {"text/html", "application/xhtml+xml", ""})
        if (GetDefaultOpenCommand(type, command))
            GetCommandProgram(command, program);
    GetCommandProgram(input.c_str(), program);
    return 0;
}

FUZZ_ENTRY("shell_association");

}  // namespace shell_association_fuzz

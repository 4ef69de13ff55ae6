#pragma once
// Points the user's configuration folder ($XDG_CONFIG_HOME, and HOME with it) at a scratch
// folder for one test, so that settings are never read from or written to the user's own, and
// puts the old values back afterwards.

#include <stdlib.h>

#include <optional>
#include <string>

#include "testing/scratch_folder.h"

class ScopedConfigHome {
public:
    ScopedConfigHome() : fOldConfig(Get("XDG_CONFIG_HOME")), fOldHome(Get("HOME")) {
        setenv("HOME", fFolder.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fFolder.Path() + "/.config").c_str(), 1);
    }
    ~ScopedConfigHome() {
        Restore("XDG_CONFIG_HOME", fOldConfig);
        Restore("HOME", fOldHome);
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

    // The scratch folder that stands for HOME.
    const std::string& Home() const { return fFolder.Path(); }
    // The folder the settings files go to.
    std::string SettingsFolder() const { return fFolder.Path() + "/.config/tessary"; }

private:
    static std::optional<std::string> Get(const char* name) {
        const char* value = getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    ScratchFolder fFolder;
    std::optional<std::string> fOldConfig;
    std::optional<std::string> fOldHome;
};

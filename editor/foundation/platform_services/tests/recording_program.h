#pragma once
// A program that stands in for a browser or the desktop's opener: it writes the arguments it
// was started with, one a line, to a file beside itself.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "testing/scratch_folder.h"

class RecordingProgram {
public:
    // name: the program's file name in the folder.
    RecordingProgram(const ScratchFolder& folder, const std::string& name)
        : fPath(folder.Path(name)), fRecord(folder.Path(name + ".args")) {
        ScratchFolder::Put(fPath, "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                      fRecord + ".part'\n/bin/mv '" + fRecord + ".part' '" + fRecord + "'\n");
        chmod(fPath.c_str(), 0755);
    }

    const std::string& Path() const { return fPath; }

    // What the program recorded, after waiting up to 5 s for it; empty when it did not run.
    std::string Arguments() const {
        for (int i = 0; i < 500 && access(fRecord.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ScratchFolder::Contents(fRecord);
    }
    // Whether it ran, after a short wait.
    bool Ran() const {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return access(fRecord.c_str(), F_OK) == 0;
    }

private:
    std::string fPath;
    std::string fRecord;
};

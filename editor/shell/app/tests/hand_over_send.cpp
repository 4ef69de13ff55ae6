// A second start in a process of its own, for the hand-over tests: hands its one argument (a
// page to open) to the running copy. Exit status 0 when the running copy took it, 1 when not.

#include "editor/shell/app/hand_over.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    return HandOverCommandLine(kFileOpen, argv[1], 30000) == kHandOverTaken ? 0 : 1;
}

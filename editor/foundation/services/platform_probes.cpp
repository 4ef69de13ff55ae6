/*
 * Answers the portable model's platform questions with direct system calls, with fixed fallbacks
 * where a call can fail.
 */
#include "editor/foundation/services/platform_probes.h"

#include <new>

#include "platform/win32/input.h"

bool IsKeyDown(int virtualKey)
{
    // The high bit of GetKeyState is set while the key is down; the low toggle bit is ignored.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

bool IsAltKeyDown() { return IsKeyDown(VK_MENU); }
bool IsControlKeyDown() { return IsKeyDown(VK_CONTROL); }
bool IsShiftKeyDown() { return IsKeyDown(VK_SHIFT); }

int GetKeyboardDelay()
{
    int delay = 0;
    if (!SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, &delay, 0))
        return 300;
    return delay;
}

bool CanAllocate(size_t bytes)
{
    // The block is freed at once, and freeing a null block does nothing, so a failed allocation
    // needs no special case.
    void* block = ::operator new(bytes, std::nothrow);
    ::operator delete(block);
    return block != nullptr;
}

const char* GetPlatformString(int id)
{
    return "NOT YET IMPLEMENTED";
}

void PlatformBeep(int kind)
{
    switch (kind) {
    case 0: return;
    case 1: MessageBeep(MB_OK); return;
    case 3: MessageBeep(MB_ICONEXCLAMATION); return;
    case 4: MessageBeep(MB_ICONHAND); return;
    case 5: MessageBeep(MB_ICONQUESTION); return;
    default: MessageBeep(MB_ICONASTERISK); return;
    }
}

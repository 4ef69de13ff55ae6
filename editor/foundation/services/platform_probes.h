#pragma once
// Small questions the portable model asks of the platform: key state, the keyboard delay,
// memory, platform strings and the system beep.

#include <cstddef>

bool IsKeyDown(int virtualKey);
bool IsAltKeyDown();
bool IsControlKeyDown();
bool IsShiftKeyDown();

// The system's keyboard-delay setting (0 to 3), or 300 when it cannot be read. The mouse
// tracker takes it as the interval in milliseconds of its auto-scroll timer.
int GetKeyboardDelay();

// Whether a block of this size can be allocated now; nothing stays allocated.
bool CanAllocate(size_t bytes);

const char* GetPlatformString(int id);

// 0 is silent; 1 the default sound, 3 exclamation, 4 hand, 5 question, any other asterisk.
void PlatformBeep(int kind);

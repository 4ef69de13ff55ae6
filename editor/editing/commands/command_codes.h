#pragma once
// Kernel command codes are (group << 16) | item; the typing command's is 1005/1.

#include <cstdint>

constexpr long CommandCode(int32_t group, int32_t item) { return long(group) << 16 | long(item); }

constexpr long kTypingCommand = CommandCode(1005, 1);
// Clearing the shapes of an image map: its Undo selects the first unit again.
constexpr long kClearShapesCommand = 15;

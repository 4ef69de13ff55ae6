#include "editor/foundation/services/input_event.h"

#include "platform/win32/input.h"

TMouseEvent::TMouseEvent(int inModifiers, const TPoint& inWhere, long inWhen)
    : TModifierState(inModifiers), where(inWhere), when(inWhen != 0 ? uint32_t(inWhen) : GetTicks())
{
}

// The product is taken in 64 bits: in 32 bits it would wrap after 19.9 hours and the count
// would jump back to 0.
uint32_t TicksFromMilliseconds(uint64_t milliseconds)
{
    return uint32_t(milliseconds * 60 / 1000);
}

uint32_t GetTicks()
{
    return TicksFromMilliseconds(AfxGetProcessMilliseconds());
}

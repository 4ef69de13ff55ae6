#pragma once
// One-shot and periodic timers whose callbacks run on a timer thread of their own, and the clock
// they count on: the monotonic clock, or for tests a manual clock that only moves when told and
// then fires what falls due on the caller's thread, in order of time.

#include <cstdint>

#include "platform/win32/types.h"

typedef UINT MMRESULT;
typedef uintptr_t DWORD_PTR;
typedef void (*LPTIMECALLBACK)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR unused1, DWORD_PTR unused2);

#define TIME_ONESHOT 0x0000u
#define TIME_PERIODIC 0x0001u

// Calls callback with user after delay milliseconds (and every delay after, when periodic). The
// resolution is accepted and has no effect. Answers the timer's id, never 0; 0 for a delay of 0
// or no callback. The callback runs on the timer thread and must only post work elsewhere.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Ends the timer; one that fired as a one-shot has ended already. 0 on success.
MMRESULT timeKillEvent(UINT timerId);

// Milliseconds of the timers' clock.
uint64_t AfxGetTimerClock();
// With manual set the timers' clock stands still until AfxAdvanceTimerClock; without, it is the
// monotonic clock again (manual time is kept as an offset, so it never runs back).
void AfxUseManualTimerClock(BOOL manual);
// Moves the manual clock on and fires, on this thread, every timer that falls due, each at its
// time, in order.
void AfxAdvanceTimerClock(uint32_t milliseconds);

#pragma once
// What the window layer tells the message loop: a message the desktop would queue is held
// while a GetMessage waits (true), and a wake-up when the mouse capture changed.

#include "platform/mfc/thread.h"

bool AfxHoldWhileWaiting(const MSG& message);
void AfxWakeWaitingLoop();

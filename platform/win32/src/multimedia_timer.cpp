/*
 * Emulates multimedia timers with one background thread. The thread sleeps on a condition variable
 * until the earliest timer in a shared table is due, then runs its callback. All access to the
 * table goes through one mutex, which is released while a callback runs, so a callback may add or
 * kill timers without deadlock. A manual clock can replace the monotonic one: while it is on, the
 * thread stays idle, and AfxAdvanceTimerClock fires due timers on the caller's thread in due
 * order. Ids count up from 1, which leaves 0 free to signal failure from timeSetEvent.
 */
#include "platform/win32/multimedia_timer.h"

#include <time.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

struct TTimer {
    uint64_t due;
    UINT delay;
    LPTIMECALLBACK callback;
    DWORD_PTR user;
    bool periodic;
};

uint64_t Monotonic()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

class TTimerService {
public:
    MMRESULT Add(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user, bool periodic)
    {
        std::lock_guard<std::mutex> hold(fLock);
        const UINT id = fNextId++;
        fTimers[id] = TTimer{NowLocked() + delay, delay, callback, user, periodic};
        // The worker thread starts with the first timer and is never joined.
        if (!fThread.joinable())
            fThread = std::thread([this] { Run(); });
        // Wakes the worker so it picks up a new timer that may be due sooner than the one it is
        // waiting on.
        fChanged.notify_all();
        return id;
    }
    MMRESULT Kill(UINT id)
    {
        std::lock_guard<std::mutex> hold(fLock);
        // Returns 0 on success and 1 for an id that has ended, was killed, or was never handed
        // out.
        return fTimers.erase(id) ? 0 : 1;
    }
    uint64_t Now()
    {
        std::lock_guard<std::mutex> hold(fLock);
        return NowLocked();
    }
    void SetManual(bool manual)
    {
        std::lock_guard<std::mutex> hold(fLock);
        if (manual == fManual)
            return;
        // Turning manual mode on freezes the clock at its current reading. Turning it off sets the
        // offset so the clock carries on from the manual time without a jump: a manual time of
        // 5000 with a monotonic reading of 3000 gives an offset of 2000.
        if (manual)
            fManualNow = NowLocked();
        else
            fOffset = fManualNow - Monotonic();  // may wrap: the sum below is modular
        fManual = manual;
        fChanged.notify_all();
    }
    void Advance(uint32_t milliseconds)
    {
        std::unique_lock<std::mutex> hold(fLock);
        if (!fManual)
            return;
        // Fires every timer due up to end, setting the clock to each due time first. A periodic
        // timer can fire several times in one call: with a delay of 100, due at 100, advancing
        // from 0 by 250 fires at 100 and 200 and leaves the clock at 250.
        const uint64_t end = fManualNow + milliseconds;
        for (;;) {
            UINT id;
            if (!Earliest(id) || fTimers[id].due > end)
                break;
            fManualNow = fTimers[id].due;
            Fire(id, hold);
        }
        fManualNow = end;
    }

private:
    uint64_t NowLocked() const { return fManual ? fManualNow : Monotonic() + fOffset; }

    // Linear scan. On equal due times the smallest id wins, because the map iterates in key order
    // and the comparison is strict.
    bool Earliest(UINT& id) const
    {
        bool found = false;
        for (const auto& [key, timer] : fTimers)
            if (!found || timer.due < fTimers.at(id).due) {
                id = key;
                found = true;
            }
        return found;
    }

    // Runs the timer's callback without the lock, after moving it on or ending it.
    void Fire(UINT id, std::unique_lock<std::mutex>& hold)
    {
        // Copied before the lock is released, because the callback may erase or change the entry.
        const TTimer timer = fTimers[id];
        // The next due time counts from the previous due time, not from now, so one late firing
        // does not shift the later ones.
        if (timer.periodic)
            fTimers[id].due = timer.due + timer.delay;
        else
            fTimers.erase(id);
        hold.unlock();
        timer.callback(id, 0, timer.user, 0, 0);
        hold.lock();
    }

    void Run()
    {
        std::unique_lock<std::mutex> hold(fLock);
        for (;;) {
            UINT id;
            // In manual mode, or with no timers, the thread sleeps until Add or SetManual notifies
            // it.
            if (fManual || !Earliest(id)) {
                fChanged.wait(hold);
                continue;
            }
            const uint64_t now = NowLocked();
            if (fTimers[id].due > now) {
                // The wait can end early on a notify; the loop then picks the earliest timer
                // again.
                fChanged.wait_for(hold, std::chrono::milliseconds(fTimers[id].due - now));
                continue;
            }
            Fire(id, hold);
        }
    }

    std::mutex fLock;
    std::condition_variable fChanged;
    std::map<UINT, TTimer> fTimers;
    UINT fNextId = 1;
    bool fManual = false;
    uint64_t fManualNow = 0;
    uint64_t fOffset = 0;
    std::thread fThread;
};

TTimerService& Service()
{
    // Never destroyed: its thread waits for the whole run of the process.
    static TTimerService* service = new TTimerService;
    return *service;
}

}  // namespace

MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    // A zero delay or a missing callback is refused with id 0. resolution is ignored.
    if (delay == 0 || !callback)
        return 0;
    return Service().Add(delay, callback, user, (flags & TIME_PERIODIC) != 0);
}

MMRESULT timeKillEvent(UINT timerId) { return Service().Kill(timerId); }

uint64_t AfxGetTimerClock() { return Service().Now(); }

void AfxUseManualTimerClock(BOOL manual) { Service().SetManual(manual != FALSE); }

void AfxAdvanceTimerClock(uint32_t milliseconds) { Service().Advance(milliseconds); }

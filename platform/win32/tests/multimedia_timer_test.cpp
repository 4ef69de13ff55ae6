/*
 * Tests the timeSetEvent and timeKillEvent emulation, mostly against a clock the test moves by
 * hand. The ManualClock fixture turns the manual clock on, clears gFired and notes the start time;
 * TearDown turns it off again, which the last test needs because it runs on the real clock. Record
 * logs each firing's user value with the clock reading at that moment, so both order and time can
 * be checked. The real-clock test instead waits on a condition variable that Signal sets from the
 * timer's thread.
 */
#include "platform/win32/multimedia_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Shared by all manual-clock tests and emptied in SetUp, so each test sees only its own firings.
std::vector<std::pair<DWORD_PTR, uint64_t>> gFired;

void Record(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) { gFired.push_back({user, AfxGetTimerClock()}); }

class ManualClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxUseManualTimerClock(TRUE);
        gFired.clear();
        fStart = AfxGetTimerClock();
    }
    void TearDown() override { AfxUseManualTimerClock(FALSE); }

    uint64_t fStart = 0;
};

}  // namespace

TEST_F(ManualClock, OneShotsFireOnceAtTheirTimeInOrder)
{
    // Registered out of order (due at 500, then 200) to show that firing follows due time rather
    // than registration order; a nonzero id means the timer was accepted.
    ASSERT_NE(timeSetEvent(500, 50, &Record, 1, TIME_ONESHOT), 0u);
    ASSERT_NE(timeSetEvent(200, 50, &Record, 2, TIME_ONESHOT), 0u);
    // At 199 ms nothing is due, and one more millisecond reaches 200 exactly, so a timer fires
    // when the clock reaches its delay.
    AfxAdvanceTimerClock(199);
    EXPECT_TRUE(gFired.empty());
    AfxAdvanceTimerClock(1);
    ASSERT_EQ(gFired.size(), 1u);
    EXPECT_EQ(gFired[0], (std::pair<DWORD_PTR, uint64_t>{2, fStart + 200}));
    // One advance of 10000 passes the 500 mark, yet the timer records fStart + 500. The clock must
    // therefore show each due time during the advance and only end at fStart + 10200.
    AfxAdvanceTimerClock(10000);
    ASSERT_EQ(gFired.size(), 2u);
    EXPECT_EQ(gFired[1], (std::pair<DWORD_PTR, uint64_t>{1, fStart + 500}));
    EXPECT_EQ(AfxGetTimerClock(), fStart + 10200);
}

TEST_F(ManualClock, PeriodicTimersRepeatUntilKilled)
{
    // A 33 ms period over 100 ms fires at 33, 66 and 99, giving the 3 expected firings.
    const MMRESULT id = timeSetEvent(33, 1, &Record, 7, TIME_PERIODIC);
    AfxAdvanceTimerClock(100);
    EXPECT_EQ(gFired.size(), 3u);
    EXPECT_EQ(timeKillEvent(id), 0u);
    AfxAdvanceTimerClock(100);
    EXPECT_EQ(gFired.size(), 3u);
    // A second kill of the same id fails with a nonzero result.
    EXPECT_NE(timeKillEvent(id), 0u);
}

TEST_F(ManualClock, AKilledOneShotNeverFires)
{
    const MMRESULT id = timeSetEvent(50, 1, &Record, 3, TIME_ONESHOT);
    EXPECT_EQ(timeKillEvent(id), 0u);
    AfxAdvanceTimerClock(100);
    EXPECT_TRUE(gFired.empty());
    // A zero delay is refused with a zero id.
    EXPECT_EQ(timeSetEvent(0, 1, &Record, 3, TIME_ONESHOT), 0u);
}

namespace {

std::mutex gLock;
std::condition_variable gChanged;
bool gRealFired = false;

void Signal(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    std::lock_guard<std::mutex> hold(gLock);
    gRealFired = true;
    gChanged.notify_all();
}

}  // namespace

TEST(MultimediaTimer, OnTheRealClockATimerFiresOnItsOwnThread)
{
    const uint64_t start = AfxGetTimerClock();
    ASSERT_NE(timeSetEvent(5, 1, &Signal, 0, TIME_ONESHOT), 0u);
    std::unique_lock<std::mutex> hold(gLock);
    // The predicate covers a signal that arrives before the wait starts, and Signal takes gLock,
    // so the flag cannot be set between the check and the wait.
    EXPECT_TRUE(gChanged.wait_for(hold, std::chrono::seconds(30), [] { return gRealFired; }));
    EXPECT_GE(AfxGetTimerClock(), start + 5);
}

#include "editor/shell/app/busy_cursor.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/win32/multimedia_timer.h"

namespace {

// Runs the busy cursor on a clock the test moves, and records each change the thread makes.
class BusyCursor : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxUseManualTimerClock(TRUE);
        SetBusyCursorShower([this](BOOL busy) {
            std::lock_guard<std::mutex> hold(fLock);
            fChanges.push_back(busy != FALSE);
        });
    }
    void TearDown() override
    {
        EndBusyCursor(TRUE);
        AfxAdvanceTimerClock(1000);
        QuitBusyCursorThread();
        SetBusyCursorShower(nullptr);
        AfxUseManualTimerClock(FALSE);
    }

    // Moves the clock on and waits until the thread has handled what that posted.
    void Pass(uint32_t milliseconds)
    {
        AfxAdvanceTimerClock(milliseconds);
        Settle();
    }
    void Settle()
    {
        if (CACThread* thread = GetBusyCursorThread())
            ASSERT_TRUE(thread->WaitUntilHandled(30000));
    }
    // The changes since the last call: true the wait cursor, false the arrow.
    std::vector<bool> Changes()
    {
        std::lock_guard<std::mutex> hold(fLock);
        std::vector<bool> changes;
        changes.swap(fChanges);
        return changes;
    }
    // Whether the wait cursor shows after the changes so far.
    bool Shows()
    {
        std::lock_guard<std::mutex> hold(fLock);
        for (bool change : fChanges)
            fShown = change;
        fChanges.clear();
        return fShown;
    }

    std::mutex fLock;
    std::vector<bool> fChanges;
    bool fShown = false;
};

}  // namespace

TEST_F(BusyCursor, AShortPeriodNeverShowsTheWaitCursor)
{
    {
        CAnimatedCursor busy;
        Pass(200);
    }
    Pass(2000);  // the show of the ended period falls due after its end
    EXPECT_EQ(Changes(), std::vector<bool>{false});
}

TEST_F(BusyCursor, ALongPeriodShowsItFrom500MillisecondsUntilItsEnd)
{
    {
        CAnimatedCursor busy;
        Pass(499);
        EXPECT_FALSE(Shows());
        Pass(1);
        EXPECT_TRUE(Shows());
        Pass(1500);
        EXPECT_TRUE(Shows());
    }
    Settle();
    EXPECT_FALSE(Shows());
}

TEST_F(BusyCursor, NestedPeriodsShowOneWaitCursorAndRestoreTheArrowOnce)
{
    {
        CAnimatedCursor outer;
        Pass(100);
        {
            CAnimatedCursor inner;
            Pass(300);
        }
        Pass(100);  // 500 ms after the outer began
        {
            CAnimatedCursor inner;
            Pass(1000);
        }
        Settle();
        EXPECT_EQ(Changes(), std::vector<bool>{true});
    }
    Settle();
    EXPECT_EQ(Changes(), std::vector<bool>{false});
}

TEST_F(BusyCursor, ABusyUntilIdlePeriodEndsAtTheNextTickEvenWhenUnbalanced)
{
    BeginBusyUntilIdle();
    BeginBusyCursor();
    BeginBusyCursor();
    Pass(600);
    EXPECT_TRUE(Shows());
    EndBusyAtIdle();
    Settle();
    EXPECT_FALSE(Shows());
    // The next period starts from nothing and times its 500 ms afresh.
    {
        CAnimatedCursor busy;
        Pass(499);
        EXPECT_FALSE(Shows());
        Pass(1);
        EXPECT_TRUE(Shows());
    }
    Settle();
    EXPECT_FALSE(Shows());
}

TEST_F(BusyCursor, EndsTooManyDoNotStopTheNextPeriodShowing)
{
    for (int i = 0; i < 3; ++i) {
        {
            CAnimatedCursor busy;
            Pass(10);
        }
        EndBusyCursor(FALSE);
        EndBusyCursor(TRUE);
        EndBusyAtIdle();
    }
    {
        CAnimatedCursor busy;
        Pass(500);
        EXPECT_TRUE(Shows());
    }
    Settle();
    EXPECT_FALSE(Shows());
}

TEST_F(BusyCursor, TheTickStartsTheThread)
{
    QuitBusyCursorThread();
    EXPECT_EQ(GetBusyCursorThread(), nullptr);
    EndBusyAtIdle();
    ASSERT_NE(GetBusyCursorThread(), nullptr);
    EXPECT_TRUE(GetBusyCursorThread()->IsRunning());
}

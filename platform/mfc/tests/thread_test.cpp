/*
 * Tests CWinThread: a started thread runs InitInstance on its own thread, passes each posted
 * message to PreTranslateMessage in order, and runs ExitInstance when Quit ends its loop. The
 * second part has a worker thread set the busy cursor, which the interface thread shows once it
 * turns its event loop.
 */
#include "platform/mfc/thread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class TRecordingThread : public CWinThread {
public:
    // Quit in the destructor stops the thread before the recorded members are destroyed.
    ~TRecordingThread() override { Quit(); }

    std::vector<UINT> messages;
    std::thread::id runsOn;
    bool initialised = false;
    bool exited = false;

protected:
    BOOL InitInstance() override
    {
        initialised = true;
        runsOn = std::this_thread::get_id();
        return TRUE;
    }
    int ExitInstance() override
    {
        exited = true;
        return 0;
    }
    BOOL PreTranslateMessage(MSG* message) override
    {
        // Adding wParam makes each record distinct: post i records WM_USER + i.
        messages.push_back(message->message + UINT(message->wParam));
        // TRUE marks the message handled, so it goes no further.
        return TRUE;
    }
};

}  // namespace

TEST(WinThread, MessagesArriveInOrderOnTheThread)
{
    TRecordingThread thread;
    // Posting fails before CreateThread.
    EXPECT_FALSE(thread.PostThreadMessage(WM_USER, 0, 0));  // not started
    ASSERT_TRUE(thread.CreateThread());
    // A second start of a running thread is refused.
    EXPECT_FALSE(thread.CreateThread());
    for (UINT i = 0; i < 100; ++i)
        ASSERT_TRUE(thread.PostThreadMessage(WM_USER, i, 0));
    // Waits until every posted message has been handled.
    ASSERT_TRUE(thread.WaitUntilHandled(30000));
    ASSERT_EQ(thread.messages.size(), 100u);
    for (UINT i = 0; i < 100; ++i)
        EXPECT_EQ(thread.messages[i], WM_USER + i);
    EXPECT_TRUE(thread.initialised);
    EXPECT_NE(thread.runsOn, std::this_thread::get_id());
}

TEST(WinThread, QuitEndsTheLoopAndRunsExitInstance)
{
    TRecordingThread thread;
    ASSERT_TRUE(thread.CreateThread());
    thread.Quit();
    EXPECT_TRUE(thread.exited);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.PostThreadMessage(WM_USER, 0, 0));
    // With the loop ended nothing is pending, so the wait succeeds at once.
    EXPECT_TRUE(thread.WaitUntilHandled(0));
}

#include <QCursor>
#include <QGuiApplication>

#include "platform/mfc/cursor.h"
#include "platform/mfc/tests/qt_app.h"

namespace {

class TCursorThread : public CWinThread {
public:
    ~TCursorThread() override { Quit(); }

protected:
    BOOL PreTranslateMessage(MSG* message) override
    {
        // wParam 1 shows the busy cursor and 0 hides it.
        AfxShowBusyCursor(message->wParam != 0);
        return TRUE;
    }
};

Qt::CursorShape OverrideShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // No override cursor reads as the arrow.
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

}  // namespace

TEST(BusyCursorShape, AnotherThreadSetsItAndTheInterfaceThreadShowsIt)
{
    TestApplication();
    TCursorThread thread;
    ASSERT_TRUE(thread.CreateThread());
    thread.PostThreadMessage(WM_USER, 1, 0);
    ASSERT_TRUE(thread.WaitUntilHandled(30000));
    // The flag changes as soon as the worker handles the message, but the Qt override cursor
    // follows only when the interface thread processes events.
    EXPECT_TRUE(AfxIsBusyCursorShown());
    QCoreApplication::processEvents();
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    thread.PostThreadMessage(WM_USER, 0, 0);
    ASSERT_TRUE(thread.WaitUntilHandled(30000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(AfxIsBusyCursorShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

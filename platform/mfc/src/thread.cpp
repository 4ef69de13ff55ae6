/*
 * Runs a worker thread with a message queue in the manner of an MFC thread. The thread calls
 * InitInstance, then takes queued messages one at a time and passes each to PreTranslateMessage
 * until WM_QUIT, and finally calls ExitInstance. PostThreadMessage appends to the queue under the
 * shared mutex. The posted and handled counters let WaitUntilHandled block until everything posted
 * so far is done. Quit posts WM_QUIT and joins, and the destructor calls it before freeing the
 * queue.
 */
#include "platform/mfc/thread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct CWinThread::TQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<MSG> messages;
    uint64_t posted = 0;   // messages queued so far
    uint64_t handled = 0;  // of them, handled (or dropped at the end)
    bool running = false;
    std::thread thread;
};

CWinThread::CWinThread() : fQueue(new TQueue) {}

CWinThread::~CWinThread()
{
    Quit();
    delete fQueue;
}

void CWinThread::Quit()
{
    // When the thread is not running the post fails, and Join then only reaps a thread that has
    // already ended.
    PostThreadMessage(WM_QUIT, 0, 0);
    Join();
}

BOOL CWinThread::CreateThread()
{
    std::lock_guard<std::mutex> hold(fQueue->lock);
    // A thread that has ended but not been joined also blocks a restart, since assigning to a
    // joinable std::thread would terminate the program.
    if (fQueue->running || fQueue->thread.joinable())
        return FALSE;
    fQueue->running = true;
    fQueue->thread = std::thread([this] {
        bool go = InitInstance();
        while (go) {
            MSG message;
            {
                std::unique_lock<std::mutex> hold(fQueue->lock);
                // The lock is released while waiting, and a message is only removed while holding
                // it.
                fQueue->changed.wait(hold, [this] { return !fQueue->messages.empty(); });
                message = fQueue->messages.front();
                fQueue->messages.pop_front();
            }
            if (message.message == WM_QUIT)
                go = false;
            else
                PreTranslateMessage(&message);
            // WM_QUIT is counted as handled too, so a wait that covers it ends when the loop
            // stops.
            std::lock_guard<std::mutex> hold(fQueue->lock);
            ++fQueue->handled;
            fQueue->changed.notify_all();
        }
        ExitInstance();
        std::lock_guard<std::mutex> hold(fQueue->lock);
        fQueue->running = false;
        // Messages left after WM_QUIT are counted as handled. Setting running to false makes later
        // posts fail and releases any waiter.
        fQueue->handled = fQueue->posted;  // what was left is dropped
        fQueue->messages.clear();
        fQueue->changed.notify_all();
    });
    return TRUE;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> hold(fQueue->lock);
    if (!fQueue->running)
        return FALSE;
    fQueue->messages.push_back(MSG{nullptr, message, wParam, lParam});
    ++fQueue->posted;
    fQueue->changed.notify_all();
    return TRUE;
}

BOOL CWinThread::WaitUntilHandled(DWORD timeoutMilliseconds)
{
    std::unique_lock<std::mutex> hold(fQueue->lock);
    // Only messages posted before the call are waited for. With 5 posted and 3 handled, it returns
    // TRUE once handled reaches 5 or the thread stops, and FALSE if the timeout passes first.
    const uint64_t target = fQueue->posted;
    return fQueue->changed.wait_for(hold, std::chrono::milliseconds(timeoutMilliseconds),
                                    [&] { return fQueue->handled >= target || !fQueue->running; });
}

void CWinThread::Join()
{
    // The join is skipped when called from the worker itself, because a thread joining itself
    // throws.
    if (fQueue->thread.joinable() && fQueue->thread.get_id() != std::this_thread::get_id())
        fQueue->thread.join();
}

BOOL CWinThread::IsRunning() const
{
    std::lock_guard<std::mutex> hold(fQueue->lock);
    return fQueue->running;
}

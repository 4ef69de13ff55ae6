/*
 * Tests the channel by which one running copy passes a message to another that listens under a
 * class name: a Unix stream socket named after that class inside a per-user runtime folder. Each
 * test runs in the fixture, which points XDG_RUNTIME_DIR at a private scratch folder and stops the
 * listener afterwards. Senders run on a second thread while the test thread turns the Qt event
 * loop, as the listening copy's interface thread does. Raw messages built by Header probe how the
 * listener reads the wire form. Other tests cover stale socket files, the peer's user, folder
 * permissions and the first-instance lock.
 */
#include "platform/mfc/instance_channel.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/mfc/tests/qt_app.h"
#include "testing/scratch_folder.h"

namespace {

// The class name the copy listens under; it is also the socket's file name inside the runtime
// folder, as SendRaw builds it.
const char kClass[] = "Tessary MainFrame";

// A runtime folder of the test's own, through XDG_RUNTIME_DIR.
class InstanceChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Qt application is made first, so that the event loop WhileListening turns exists.
        TestApplication();
        // An unset variable is kept as an empty string, which TearDown takes to mean it must be
        // unset again.
        fOldRuntime = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
        // Mode 0700 matters: a runtime folder open to others is not used, as
        // ARuntimeFolderOpenToOthersIsNotUsed shows.
        chmod(fRuntime.Path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", fRuntime.Path().c_str(), 1);
    }
    void TearDown() override
    {
        // Stopping the listener here leaves no handler or socket behind for the next test, even
        // when a test failed partway.
        AfxStopListeningForCopyData(kClass);
        if (fOldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", fOldRuntime.c_str(), 1);
    }

    // Runs work on a thread of its own while this thread turns the event loop, as the listening
    // copy's interface thread does.
    void WhileListening(const std::function<void()>& work)
    {
        // Atomic because the worker thread sets it while this thread polls it.
        std::atomic<bool> done{false};
        std::thread other([&] {
            work();
            done = true;
        });
        // Each wait lasts at most 20 ms, so the loop sees done soon after the worker ends even
        // when no event arrives.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        other.join();
        // One more turn handles anything the worker's last exchange left queued.
        QCoreApplication::processEvents();
    }

    // The bytes written to the socket as a raw sender would, and whether any answer came back.
    bool SendRaw(const std::string& bytes)
    {
        // If the lambda leaves early through a failed assertion, answered stays true, so a case
        // that expects no answer fails as well.
        bool answered = true;
        WhileListening([&] {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            // The path the listener binds: the runtime folder, a slash, then the class name.
            const std::string path = std::string(AfxGetRuntimeFolder().GetString()) + "/" + kClass;
            std::strcpy(address.sun_path, path.c_str());
            ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
            // Closing the write side marks the end of the bytes, so a message shorter than its
            // header claims ends there instead of waiting for more.
            shutdown(fd, SHUT_WR);
            char reply[16];
            // A dropped message gives zero (the listener closed) or an error; any byte received
            // counts as an answer.
            answered = recv(fd, reply, sizeof reply, 0) > 0;
            close(fd);
        });
        return answered;
    }

    ScratchFolder fRuntime;
    std::string fOldRuntime;
};

// Builds the fixed header in little-endian order: 4 magic bytes, version (4), wParam (8), tag (8)
// and payload size (4), 28 bytes in all; size 3, for example, adds the bytes 03 00 00 00.
std::string Header(const char* magic, uint32_t version, uint64_t wParam, uint64_t tag, uint32_t size)
{
    std::string out(magic, 4);
    // Appends the low byte first, taking as many bytes of the value as asked.
    auto put = [&out](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
    };
    put(version, 4);
    put(wParam, 8);
    put(tag, 8);
    put(size, 4);
    return out;
}

}  // namespace

TEST_F(InstanceChannel, AMessageReachesTheListenerAndItsAnswerTheSender)
{
    std::string received;
    WPARAM receivedWParam = 0;
    ULONG_PTR receivedTag = 0;
    // The handler records what arrived, and its return value becomes the sender's answer.
    ASSERT_TRUE(AfxListenForCopyData(kClass, [&](WPARAM wParam, const COPYDATASTRUCT& data) -> LRESULT {
        receivedWParam = wParam;
        receivedTag = data.dwData;
        received.assign(static_cast<const char*>(data.lpData), data.cbData);
        return 42;
    }));
    // A second listener under the same class is refused while the first holds it.
    EXPECT_FALSE(AfxListenForCopyData(kClass, [](WPARAM, const COPYDATASTRUCT&) -> LRESULT { return 0; }));
    char text[] = "[open(\"/srv/page.htm\")]";
    LRESULT answer = 0;
    BOOL sent = FALSE, found = FALSE;
    // Finding and sending run on the other thread because the listener can only reply while this
    // thread turns the loop; the last argument bounds the wait.
    WhileListening([&] {
        found = AfxFindListeningCopy(kClass);
        const COPYDATASTRUCT data = {0xF001F001, DWORD(sizeof text), text};
        sent = AfxSendCopyData(kClass, 1, data, &answer, 30000);
    });
    EXPECT_TRUE(found);
    ASSERT_TRUE(sent);
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(receivedWParam, 1u);
    EXPECT_EQ(receivedTag, 0xF001F001u);
    // sizeof text includes the terminating zero, so the payload must arrive with that zero too.
    EXPECT_EQ(received, std::string(text, sizeof text));
}

TEST_F(InstanceChannel, WithoutAListenerNothingIsFoundOrSent)
{
    EXPECT_FALSE(AfxFindListeningCopy(kClass));
    char text[] = "x";
    LRESULT answer = 7;
    EXPECT_FALSE(AfxSendCopyData(kClass, 1, COPYDATASTRUCT{1, 2, text}, &answer, 1000));
    // A failed send leaves the answer as it was.
    EXPECT_EQ(answer, 7);
}

TEST_F(InstanceChannel, ASocketLeftByACopyThatEndedIsReplaced)
{
    const std::string path = std::string(AfxGetRuntimeFolder().GetString()) + "/" + kClass;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);  // bound, never listened: what a crashed copy leaves
    // A socket file with nobody listening is not taken for a running copy, and a new listener can
    // still take the name.
    EXPECT_FALSE(AfxFindListeningCopy(kClass));
    EXPECT_TRUE(AfxListenForCopyData(kClass, [](WPARAM, const COPYDATASTRUCT&) -> LRESULT { return 1; }));
}

TEST_F(InstanceChannel, MessagesThatAreNotWellFormedAreDroppedUnanswered)
{
    int calls = 0;
    ASSERT_TRUE(AfxListenForCopyData(kClass, [&](WPARAM, const COPYDATASTRUCT&) -> LRESULT {
        ++calls;
        return 1;
    }));
    // Each case breaks one rule of the wire form; none of them may reach the handler.
    const std::string cases[] = {
        "garbage that is no message at all",
        Header("TSRX", 1, 1, 0xF001F001, 3) + "abc",           // wrong magic
        Header("TSRY", 2, 1, 0xF001F001, 3) + "abc",           // unknown version
        Header("TSRY", 1, 1, 0xF001F001, 70000) + "abc",       // larger than any message
        Header("TSRY", 1, 1, 0xF001F001, 3) + "abcdef",        // more than it says
        Header("TSRY", 1, 1, 0xF001F001, 10) + "abc",          // ends early
        Header("TSRY", 1, 1, 0xF001F001, 3).substr(0, 10),     // a piece of a header
    };
    for (const std::string& bytes : cases)
        EXPECT_FALSE(SendRaw(bytes)) << bytes;
    EXPECT_EQ(calls, 0);
    // The well-formed message, 28 header bytes then exactly the 3 payload bytes it announces, is
    // answered and reaches the handler once.
    EXPECT_TRUE(SendRaw(Header("TSRY", 1, 1, 0xF001F001, 3) + "abc"));
    EXPECT_EQ(calls, 1);
}

TEST_F(InstanceChannel, OnlyAPeerOfTheSameUserIsHeard)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // socketpair connects two ends within this process, so the peer's user is the effective user;
    // any other uid is refused.
    EXPECT_TRUE(AfxPeerIsUser(pair[0], geteuid()));
    EXPECT_FALSE(AfxPeerIsUser(pair[0], geteuid() + 1));
    close(pair[0]);
    close(pair[1]);
    // An invalid descriptor is refused rather than taken as a match.
    EXPECT_FALSE(AfxPeerIsUser(-1, geteuid()));
    // The socket's folder is closed to others.
    struct stat st;
    ASSERT_EQ(stat(AfxGetRuntimeFolder().GetString(), &st), 0);
    // No group or other permission bit may be set.
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, geteuid());
}

TEST_F(InstanceChannel, ARuntimeFolderOpenToOthersIsNotUsed)
{
    ScratchFolder temp;
    const std::string oldTemp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    setenv("TMPDIR", temp.Path().c_str(), 1);
    // Opening the fixture's folder to all makes it unusable, so a per-user folder under TMPDIR,
    // named with the effective uid, is chosen.
    chmod(fRuntime.Path().c_str(), 0777);
    const std::string fallback = temp.Path() + "/tessary-" + std::to_string(geteuid());
    EXPECT_EQ(std::string(AfxGetRuntimeFolder().GetString()), fallback);
    // With XDG_RUNTIME_DIR unset the same fallback is chosen.
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(std::string(AfxGetRuntimeFolder().GetString()), fallback);
    struct stat st;
    ASSERT_EQ(stat(fallback.c_str(), &st), 0);
    // The fallback is made private: its mode is exactly 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A fallback folder that another made open, or a link, is refused.
    chmod(fallback.c_str(), 0755);
    // An empty result means no usable folder.
    EXPECT_TRUE(AfxGetRuntimeFolder().IsEmpty());
    rmdir(fallback.c_str());
    ASSERT_EQ(symlink(temp.Path().c_str(), fallback.c_str()), 0);
    EXPECT_TRUE(AfxGetRuntimeFolder().IsEmpty());
    // With no folder there is nowhere to put the socket, so listening fails.
    EXPECT_FALSE(AfxListenForCopyData(kClass, [](WPARAM, const COPYDATASTRUCT&) -> LRESULT { return 1; }));
    // TMPDIR is put back the way the fixture puts back XDG_RUNTIME_DIR.
    if (oldTemp.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", oldTemp.c_str(), 1);
}

TEST_F(InstanceChannel, TheFirstInstanceLockIsFoundByTheNext)
{
    BOOL existed = TRUE;
    // existed starts TRUE, so the first call must itself report the lock as new.
    HANDLE first = AfxCreateInstanceLock("__tessary_firstinstance__", &existed);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(existed);
    // A second lock of the same name reports that the first already exists.
    HANDLE second = AfxCreateInstanceLock("__tessary_firstinstance__", &existed);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(existed);
    AfxCloseInstanceLock(second);
    AfxCloseInstanceLock(first);
    // Once both handles are closed the name is free again.
    HANDLE again = AfxCreateInstanceLock("__tessary_firstinstance__", &existed);
    EXPECT_FALSE(existed);
    AfxCloseInstanceLock(again);
}

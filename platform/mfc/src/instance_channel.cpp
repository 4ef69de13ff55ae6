/*
 * Lets a copy of the program find a running copy owned by the same user and pass it a
 * WM_COPYDATA-style message over a Unix local socket in a private runtime folder.
 * AfxListenForCopyData starts a TListener on a path built from a class name. Each accepted
 * connection is checked for the same user id and buffered until a whole request has arrived; the
 * request is then handed to the receiver and its result is written back. AfxSendCopyData uses
 * plain POSIX sockets to connect, write the request and wait for the answer until one deadline.
 * Listeners live in a process-wide map keyed by class name, and a flock-based instance lock uses
 * the same folder.
 */
#include "platform/mfc/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/win32/device_context.h"

namespace {

// Request: magic, version, wParam, dwData, cbData, then the data. Answer: magic, then the result.
constexpr char kRequestMagic[4] = {'T', 'S', 'R', 'Y'};
constexpr char kAnswerMagic[4] = {'T', 'S', 'R', 'A'};
constexpr uint32_t kVersion = 1;
// The header is 28 bytes: magic at offset 0, version at 4, wParam at 8, dwData at 16 and cbData at
// 24. The answer is 4 bytes of magic plus an 8-byte result.
constexpr size_t kHeaderSize = 4 + 4 + 8 + 8 + 4;
constexpr size_t kAnswerSize = 4 + 8;
// A sender that does not finish its message in this time is dropped.
constexpr int kReceiveTimeout = 5000;

// A folder of the user's that others can neither enter nor change, and no link.
bool IsPrivateFolder(const std::string& path)
{
    // lstat does not follow a link, so a link to a directory fails the S_ISDIR test. Mask 077
    // requires that no group or other permission bits are set.
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

// The folder, made when missing, when it is private.
bool UsePrivateFolder(const std::string& path)
{
    // A folder that already exists is accepted here and then has to pass the same ownership and
    // permission test.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(path);
}

std::string SocketPath(const char* className)
{
    const CString folder = AfxGetRuntimeFolder();
    if (folder.IsEmpty() || !className || !*className)
        return std::string();
    std::string path = std::string(folder.GetString()) + "/" + className;
    // The path must fit in sun_path together with its terminating NUL. An empty result makes every
    // caller fail.
    return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

// Writes the value little-endian, low byte first: 0x0102 in 2 bytes gives 0x02 then 0x01.
void PutNumber(QByteArray& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Reads from the last byte down, undoing PutNumber: bytes 0x02 0x01 give 0x0102.
uint64_t GetNumber(const char* in, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[i]);
    return value;
}

// Whether a copy of the user answers at the path.
bool CopyListensAt(const std::string& path);

// One listening copy's server and the messages arriving on it.
class TListener {
public:
    TListener(AFX_COPYDATA_RECEIVER receiver) : fReceiver(std::move(receiver)) {}

    bool Listen(const std::string& path)
    {
        // Restricts access to the socket file to the user who owns it.
        fServer.setSocketOptions(QLocalServer::UserAccessOption);
        if (fServer.listen(QString::fromLocal8Bit(path.c_str())))
            return Connect();
        // Only an address in use is worth retrying; any other listen error ends it.
        if (fServer.serverError() != QAbstractSocket::AddressInUseError)
            return false;
        // A socket left by a copy that ended answers nobody; one that answers is a running copy.
        if (CopyListensAt(path))
            return false;
        // Deletes the stale socket file so that the second listen can bind the same path.
        QLocalServer::removeServer(QString::fromLocal8Bit(path.c_str()));
        return fServer.listen(QString::fromLocal8Bit(path.c_str())) && Connect();
    }

private:
    bool Connect()
    {
        // One signal can stand for several connections, so the loop drains every pending one.
        QObject::connect(&fServer, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* socket = fServer.nextPendingConnection())
                Accept(socket);
        });
        return true;
    }

    void Accept(QLocalSocket* socket)
    {
        // Connections from any other user id are aborted before anything is read.
        if (!AfxPeerIsUser(int(socket->socketDescriptor()), geteuid())) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        // The timer is the socket's child, so it goes away with the socket; after kReceiveTimeout
        // it aborts the connection.
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Read(socket); });
        timer->start(kReceiveTimeout);
        // Data that arrived before readyRead was connected would produce no signal, so it is read
        // at once.
        if (socket->bytesAvailable() > 0)
            Read(socket);
    }

    void Read(QLocalSocket* socket)
    {
        // Reads can arrive in pieces, so each socket collects bytes in its own buffer until the
        // whole message is there.
        QByteArray& buffer = fBuffers[socket];
        buffer.append(socket->readAll());
        if (buffer.size() < qsizetype(kHeaderSize))
            return;
        const char* head = buffer.constData();
        const uint64_t size = GetNumber(head + 24, 4);
        // A request is dropped for a wrong magic or version, a declared size above
        // kAfxCopyDataLimit, or more bytes than the header announces. With cbData 10, a buffer of
        // 38 bytes is complete, and 39 is dropped.
        if (std::memcmp(head, kRequestMagic, 4) != 0 || GetNumber(head + 4, 4) != kVersion ||
            size > kAfxCopyDataLimit || buffer.size() > qsizetype(kHeaderSize + size)) {
            Drop(socket);
            return;
        }
        if (buffer.size() < qsizetype(kHeaderSize + size))
            return;
        const WPARAM wParam = WPARAM(GetNumber(head + 8, 8));
        const ULONG_PTR tag = ULONG_PTR(GetNumber(head + 16, 8));
        // The data is copied out before the buffer is erased. The COPYDATASTRUCT below points into
        // this copy, which lives only while the receiver runs.
        QByteArray data = buffer.mid(kHeaderSize);
        fBuffers.erase(socket);
        COPYDATASTRUCT copy = {tag, DWORD(size), data.data()};
        const LRESULT answer = fReceiver(wParam, copy);
        QByteArray reply(kAnswerMagic, 4);
        PutNumber(reply, uint64_t(answer), 8);
        socket->write(reply);
        socket->flush();
        // Each connection carries exactly one request; after the reply it is closed, and the
        // disconnected signal deletes the socket.
        socket->disconnectFromServer();
    }

    void Drop(QLocalSocket* socket)
    {
        fBuffers.erase(socket);
        socket->abort();
    }

    QLocalServer fServer;
    AFX_COPYDATA_RECEIVER fReceiver;
    std::map<QLocalSocket*, QByteArray> fBuffers;
};

std::map<std::string, std::unique_ptr<TListener>>& Listeners()
{
    // Created on first use and kept for the life of the process.
    static std::map<std::string, std::unique_ptr<TListener>> listeners;
    return listeners;
}

// A connected socket of the path whose peer is the user; -1 when none answers in time.
int ConnectTo(const std::string& path, int timeout)
{
    if (path.empty())
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // SocketPath guarantees the path and its NUL fit in sun_path, so copying size + 1 bytes stays
    // inside the field.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Connecting to a socket whose owner is another user is treated as no answer.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !AfxPeerIsUser(fd, geteuid())) {
        close(fd);
        return -1;
    }
    // Milliseconds become a timeval: 2500 gives 2 seconds and 500000 microseconds. This bounds
    // each send.
    timeval limit = {timeout / 1000, (timeout % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return fd;
}

// Moves count bytes with step (given the bytes done, it answers what one call moved, as recv and
// send do), through interruptions; false when a step fails or the peer ends.
template <typename Step>
bool MoveAll(size_t count, Step step)
{
    size_t done = 0;
    while (done < count) {
        // An interrupted call is retried without counting anything. Zero means the peer ended or,
        // for reads, the deadline passed; both end the move with false.
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Reads count bytes before the deadline.
bool ReadAll(int fd, char* out, size_t count, std::chrono::steady_clock::time_point deadline)
{
    return MoveAll(count, [&](size_t done) -> ssize_t {
        // The remaining time is worked out again on each step, so all the partial reads share one
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return 0;
        pollfd wait = {fd, POLLIN, 0};
        const int ready = poll(&wait, 1, int(left.count()));
        if (ready <= 0)
            return ready;  // an interruption (errno EINTR) tries again; the deadline ends it
        // recv is called only after poll reports data, so it does not block past the deadline.
        return recv(fd, out + done, count - done, 0);
    });
}

bool SendAll(int fd, const QByteArray& bytes)
{
    return MoveAll(size_t(bytes.size()), [&](size_t done) -> ssize_t {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
        return send(fd, bytes.constData() + done, size_t(bytes.size()) - done, MSG_NOSIGNAL);
    });
}

bool CopyListensAt(const std::string& path)
{
    // A socket file left by a copy that has ended refuses the connection, so only a live listener
    // counts.
    const int fd = ConnectTo(path, 1000);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

}  // namespace

CString AfxGetRuntimeFolder()
{
    // A private XDG_RUNTIME_DIR is preferred, with a subfolder of its own. Otherwise the code uses
    // TMPDIR, or /tmp, with a folder named after the user id. The result is empty when no private
    // folder can be had.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime)) {
        const std::string folder = std::string(runtime) + "/tessary";
        if (UsePrivateFolder(folder))
            return CString(folder.c_str());
    }
    const char* temp = std::getenv("TMPDIR");
    const std::string base = (temp && temp[0] == '/') ? temp : "/tmp";
    const std::string folder = base + "/tessary-" + std::to_string(geteuid());
    return UsePrivateFolder(folder) ? CString(folder.c_str()) : CString();
}

BOOL AfxListenForCopyData(const char* className, AFX_COPYDATA_RECEIVER receiver)
{
    const std::string path = SocketPath(className);
    // A class name can have only one listener in this process; a second call for the same name
    // fails.
    if (path.empty() || !receiver || Listeners().count(className))
        return FALSE;
    EnsureGuiApplication();
    auto listener = std::make_unique<TListener>(std::move(receiver));
    if (!listener->Listen(path))
        return FALSE;
    // The listener is stored only after Listen succeeds, so a failed one is destroyed when this
    // function returns.
    Listeners()[className] = std::move(listener);
    return TRUE;
}

// Erasing the entry destroys the TListener, and with it its server.
void AfxStopListeningForCopyData(const char* className) { Listeners().erase(className ? className : ""); }

BOOL AfxFindListeningCopy(const char* className) { return CopyListensAt(SocketPath(className)); }

BOOL AfxSendCopyData(const char* className, WPARAM wParam, const COPYDATASTRUCT& data, LRESULT* answer,
                     DWORD timeoutMilliseconds)
{
    // Data must stay within kAfxCopyDataLimit, and a non-zero size needs a data pointer.
    if (data.cbData > kAfxCopyDataLimit || (data.cbData && !data.lpData))
        return FALSE;
    // The deadline is set before connecting, so a single timeout covers connecting, sending and
    // reading the answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    const int fd = ConnectTo(SocketPath(className), int(timeoutMilliseconds));
    if (fd < 0)
        return FALSE;
    QByteArray request(kRequestMagic, 4);
    PutNumber(request, kVersion, 4);
    PutNumber(request, uint64_t(wParam), 8);
    PutNumber(request, uint64_t(data.dwData), 8);
    PutNumber(request, data.cbData, 4);
    request.append(static_cast<const char*>(data.lpData), qsizetype(data.cbData));
    char reply[kAnswerSize];
    // Counts as answered only when all 12 bytes arrive in time and start with the answer magic;
    // the result is then read from offset 4.
    const bool answered = SendAll(fd, request) && ReadAll(fd, reply, kAnswerSize, deadline) &&
                          std::memcmp(reply, kAnswerMagic, 4) == 0;
    close(fd);
    if (answered && answer)
        *answer = LRESULT(GetNumber(reply + 4, 8));
    return answered;
}

BOOL AfxPeerIsUser(int socket, uid_t user)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    // The size check makes sure the kernel filled in a whole ucred before its uid is compared.
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.uid == user;
}

HANDLE AfxCreateInstanceLock(const char* name, BOOL* existed)
{
    const CString folder = AfxGetRuntimeFolder();
    if (folder.IsEmpty() || !name || !*name || std::strchr(name, '/'))
        return nullptr;
    const std::string path = std::string(folder.GetString()) + "/" + name + ".lock";
    // O_NOFOLLOW refuses a link at the lock path, and a newly created file is readable only by its
    // owner.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    // A non-blocking exclusive flock fails while another process holds it. The handle is returned
    // either way, and existed reports which case happened.
    const bool first = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (existed)
        *existed = !first;
    // The handle holds the descriptor (plus one, so that descriptor 0 is no NULL handle).
    return reinterpret_cast<HANDLE>(intptr_t(fd) + 1);
}

void AfxCloseInstanceLock(HANDLE lock)
{
    // Undoes the plus one from AfxCreateInstanceLock; closing the descriptor releases the flock.
    if (lock)
        close(int(reinterpret_cast<intptr_t>(lock) - 1));
}

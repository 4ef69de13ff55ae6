/*
 * Starts the program on Qt and runs its message loop. AfxWinMain checks that a display can be
 * opened, builds the QApplication, turns SIGTERM and SIGINT into a WM_CLOSE on the main window,
 * then calls InitInstance and either Run or ExitInstance. Run drives Qt's event loop, calling
 * OnIdle when the dispatcher is about to block after it has woken, and quits once the main window
 * is gone. gApp holds the application object its constructor registers, and gStarted marks the
 * span in which the QApplication exists, which AfxHasDisplay and AfxChooseFromList depend on.
 */
#include "platform/mfc/app.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/mfc/cstring_array.h"
#include "platform/mfc/frame.h"
#include "platform/mfc/window.h"
#include "platform/win32/resources.h"

namespace {

CWinApp* gApp = nullptr;
bool gStarted = false;

// Why no display can be opened, or NULL when the platform Qt will use has one (or needs none).
const char* MissingDisplay() {
    // Offscreen, minimal and vnc platforms need no display variable; wayland needs only
    // WAYLAND_DISPLAY.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal") || platform.startsWith("vnc"))
        return nullptr;
    bool wayland = platform.startsWith("wayland");
    if (wayland)
        return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "WAYLAND_DISPLAY is not set" : nullptr;
    // With QT_QPA_PLATFORM unset, an empty DISPLAY fails only when WAYLAND_DISPLAY is empty too,
    // since Qt may then pick wayland; with "xcb", an empty DISPLAY fails whatever WAYLAND_DISPLAY
    // holds.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && (platform.startsWith("xcb") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        return "DISPLAY is not set";
    return nullptr;
}

// Qt's own messages go to standard error as Qt writes them; a fatal one (a display that
// cannot be opened) ends the program with a failure status of its own rather than an abort.
void ReportQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Tessary cannot start: the platform layer could not start its display.\n");
        std::fflush(stderr);
        _exit(2);
    }
}

// SIGTERM and SIGINT (the session ending, Ctrl+C in a terminal) close the main window as the
// user would, so the program ends through its own shut-down.
int gSignalPipe[2] = {-1, -1};

// Only writes one byte, a call allowed inside a signal handler; the closing itself happens later
// on the event loop, through the notifier on the pipe's read end.
void OnEndSignal(int) {
    char byte = 1;
    ssize_t written = write(gSignalPipe[1], &byte, 1);
    (void)written;
}

void CatchEndSignals(CWinApp* app) {
    if (pipe(gSignalPipe) != 0)
        return;
    // Parented to the application object, so it is deleted along with it.
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [app]() {
        char byte;
        // Reading the byte empties the pipe, so the notifier does not fire again for the same
        // signal.
        ssize_t got = read(gSignalPipe[0], &byte, 1);
        (void)got;
        if (app->m_pMainWnd != nullptr)
            app->m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
    });
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool IsOffscreen() {
    QString name = QGuiApplication::platformName();
    return name == "offscreen" || name == "minimal";
}

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(57665, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : "Tessary") { gApp = this; }

CWinApp::~CWinApp() {
    if (gApp == this)
        gApp = nullptr;
}

CWinApp* AfxGetApp() { return gApp; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

// Only the first idle call (count 0) refreshes the frame's command user interface; answering FALSE
// ends Run's idle calls for that turn.
BOOL CWinApp::OnIdle(long count) {
    if (count == 0)
        if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
            frame->OnIdleUpdateCmdUI();
    return FALSE;
}

BOOL CWinApp::IsIdleMessage(UINT) { return TRUE; }

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Sends rather than posts, so the main window has handled WM_CLOSE before this returns.
void CWinApp::OnAppExit() {
    if (m_pMainWnd != nullptr)
        m_pMainWnd->SendMessage(WM_CLOSE, 0, 0);
}

int CWinApp::Run() {
    // Idle work runs each time the queue has run dry after something was dispatched.
    bool pending = true;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QMetaObject::Connection woken =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&pending]() { pending = true; });
    QMetaObject::Connection blocking = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this, &pending]() {
        if (!pending)
            return;
        pending = false;
        for (long count = 0; count < 100 && OnIdle(count); ++count) {
        }
    });
    // The loop lasts while the main window does.
    QTimer* watch = new QTimer;
    // Polls every 50 ms; exit(0) ends exec, and Run then answers whatever ExitInstance answers,
    // not this 0.
    QObject::connect(watch, &QTimer::timeout, [this]() {
        if (m_pMainWnd == nullptr || m_pMainWnd->GetSafeHwnd() == nullptr)
            QCoreApplication::exit(0);
    });
    watch->start(50);
    // Without a live main window, exec is skipped and Run goes straight to ExitInstance.
    if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr)
        QCoreApplication::exec();
    delete watch;
    // Both lambdas capture the local pending by reference, so they must be disconnected before Run
    // returns.
    QObject::disconnect(woken);
    QObject::disconnect(blocking);
    return ExitInstance();
}

// FALSE before the QApplication is made, after AfxWinMain is done with it, and on the offscreen
// and minimal platforms.
BOOL AfxHasDisplay() { return gStarted && QCoreApplication::instance() != nullptr && !IsOffscreen(); }

// The text always goes to standard error; the box is added only when there is a display.
void AfxReportStartupFailure(const char* text) {
    std::fprintf(stderr, "Tessary: %s\n", text);
    std::fflush(stderr);
    if (AfxHasDisplay())
        QMessageBox::critical(nullptr, "Tessary", QString::fromUtf8(text));
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        std::fprintf(stderr, "Tessary cannot start: the program has no application object.\n");
        return 1;
    }
    if (const char* missing = MissingDisplay()) {
        std::fprintf(stderr, "Tessary cannot start: no display to show its windows on (%s).\n", missing);
        return 1;
    }
    // The handler is installed only while the QApplication is built, so a fatal error there ends
    // with status 2; afterwards Qt's default handling applies again.
    qInstallMessageHandler(ReportQtMessage);
    // Qt gets only the program name, so none of the program's own arguments are taken as Qt
    // options; the full argc and argv are handed to the application below.
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    qInstallMessageHandler(nullptr);
    gStarted = true;
    CatchEndSignals(app);
    app->m_argc = argc;
    app->m_argv = argv;
    int status = 0;
    if (!app->InitInstance()) {
        status = app->ExitInstance();
        // A start that ends here ended in failure unless the application says otherwise.
        if (status == 0 && !app->EndsWithoutFailure()) {
            std::fprintf(stderr, "Tessary did not start.\n");
            status = 1;
        }
    } else {
        status = app->Run();
    }
    gStarted = false;
    return status;
}

// Answers -1 with no display, with an empty list, or when the user cancels. A negative selected
// starts on item 0. The index comes from indexOf, so with duplicate texts the first match is
// answered.
int AfxChooseFromList(const char* title, const CStringArray& texts, int selected) {
    if (!AfxHasDisplay() || texts.IsEmpty())
        return -1;
    QStringList items;
    for (int i = 0; i < texts.GetSize(); ++i)
        items << QString::fromUtf8(static_cast<const char*>(texts[i]));
    bool ok = false;
    QString name = title ? QString::fromUtf8(title) : QString::fromUtf8(static_cast<const char*>(gApp->m_pszAppName));
    QString chosen = QInputDialog::getItem(nullptr, name, QString(), items, selected < 0 ? 0 : selected, false, &ok);
    return ok ? int(items.indexOf(chosen)) : -1;
}

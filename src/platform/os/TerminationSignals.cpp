/*
 * Turns SIGTERM and SIGINT into a Qt signal through a socket pair: the handler sets a flag and
 * writes the signal number into one end, and a notifier reads the other end in the event loop. The
 * sockets and saved handlers are file-scope, shared by every object.
 */
#include "platform/os/TerminationSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_fds[2] = {-1, -1};
std::atomic<bool> g_requested{false};
struct sigaction g_oldTerm;
struct sigaction g_oldInt;

extern "C" void onTerminationSignal(int signalNumber)
{
    // The write below may change errno, which the interrupted code could be reading.
    const int savedErrno = errno;
    g_requested.store(true);
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Nothing to do on failure: a full pipe already holds a pending wake-up.
    [[maybe_unused]] const ssize_t written = ::write(g_fds[0], &byte, 1);
    errno = savedErrno;
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    g_requested.store(false);
    // Non-blocking, so a full buffer makes the handler's write fail instead of hanging inside the
    // handler.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
        qWarning("TerminationSignals: socketpair failed: %s", strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &g_oldTerm);
    sigaction(SIGINT, &action, &g_oldInt);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Handlers go back before the sockets close, so no later signal writes to a closed descriptor.
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    sigaction(SIGINT, &g_oldInt, nullptr);
    delete m_notifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
    // Nobody listens any more: work done after this (an update) is no longer asked to stop.
    g_requested.store(false);
}

bool TerminationSignals::requested()
{
    return g_requested.load();
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    // Drains every pending byte; on the non-blocking socket, read returns -1 once it is empty and
    // ends the loop.
    while (::read(g_fds[1], &byte, 1) == 1)
        emit received(byte);
}

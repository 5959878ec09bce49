#include "operator/QuitSignals.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t WriteEnd = -1;

void OnSignal(int)
{
    const char Byte = 1;
    // Async-signal-safe: a full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t N = ::write(WriteEnd, &Byte, 1);
}

void Handle(void (*Handler)(int))
{
    struct sigaction Action = {};
    Action.sa_handler = Handler;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &Action, nullptr);
    sigaction(SIGTERM, &Action, nullptr);
}

}  // namespace

TQuitSignals::TQuitSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, FPipe) != 0)
        return;  // no pipe: the signals keep their default action and still end the program
    WriteEnd = FPipe[1];
    FNotifier = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
        char Bytes[16];
        while (::read(FPipe[0], Bytes, sizeof Bytes) > 0) {}
        if (OnQuit)
            OnQuit();
    });
    Handle(OnSignal);
}

TQuitSignals::~TQuitSignals()
{
    if (FPipe[0] < 0)
        return;
    Handle(SIG_DFL);
    WriteEnd = -1;
    FNotifier.reset();
    ::close(FPipe[0]);
    ::close(FPipe[1]);
}

#include "platform/Terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

// The caller's handler, set before any signal is caught, and how many requests to end
// came: a question waits for its answer only while there has been none.
void (*g_endHandler)(int) = nullptr;
std::atomic<unsigned> g_endRequests{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

extern "C" void OnEndRequest(int signal) {
    g_endRequests.fetch_add(1, std::memory_order_relaxed);
    if (g_endHandler) g_endHandler(signal);
}

// How long a wait for input lasts before it looks again for a request to end: a
// signal that came just before the wait began interrupts nothing.
constexpr int kInputSliceMs = 100;

}  // namespace

bool IsTerminal(std::FILE* stream) {
    return stream && ::isatty(::fileno(stream)) == 1;
}

unsigned TerminalColumns(std::FILE* stream) {
    struct winsize size {};
    if (stream && ::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void CatchInterrupts(void (*handler)(int)) {
    g_endHandler = handler;
    struct sigaction action {};
    action.sa_handler = &OnEndRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a pending read returns EINTR
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    // A terminal or pipe that went away makes writes fail instead of ending the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

bool ReadAnswerLine(std::string& line) {
    line.clear();
    // Byte by byte from the descriptor, not through stdio's buffer, so that an
    // interrupted read is seen at once and nothing typed ahead is swallowed.
    for (;;) {
        if (g_endRequests.load(std::memory_order_relaxed) != 0) return false;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, kInputSliceMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        if (ready < 0) return false;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) {
            if (c == '\n') return true;
            line += c;
            continue;
        }
        if (n == 0) return !line.empty();
        if (n < 0 && errno == EINTR) continue;  // the loop's head sees the request
        return false;
    }
}

}  // namespace platform

#include "platform/Terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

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
    struct sigaction action {};
    action.sa_handler = handler;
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
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) {
            if (c == '\n') return true;
            line += c;
            continue;
        }
        if (n == 0) return !line.empty();
        return false;  // EINTR (Ctrl-C) included
    }
}

}  // namespace platform

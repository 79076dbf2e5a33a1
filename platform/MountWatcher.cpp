#include "platform/MountWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoToWin32.h"
#include "platform/SystemPaths.h"

namespace platform {

bool cMountTableWatch::Open(uint32_t& error) {
    m_table = OpenFile(MountInfoPath(), enOpenMode::kRead, error);
    if (!m_table) return false;
    m_stop = cFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_stop) {
        error = ErrnoToWin32(errno);
        m_table.Reset();
        return false;
    }
    error = 0;
    return true;
}

enMountWait cMountTableWatch::Wait() {
    if (!m_table || !m_stop) return enMountWait::kFailed;
    for (;;) {
        pollfd fds[2] = {{m_table.Get(), POLLPRI, 0}, {m_stop.Get(), POLLIN, 0}};
        int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return enMountWait::kFailed;
        }
        if (fds[1].revents != 0) return enMountWait::kStopped;
        // The poll itself takes note of the change, so the next wait sleeps again.
        if (fds[0].revents & (POLLPRI | POLLERR)) return enMountWait::kChanged;
        if (fds[0].revents & POLLNVAL) return enMountWait::kFailed;
    }
}

void cMountTableWatch::Stop() {
    if (!m_stop) return;
    uint64_t one = 1;
    // A full counter still wakes the waiter, so the result does not matter.
    [[maybe_unused]] ssize_t written = ::write(m_stop.Get(), &one, sizeof one);
}

}  // namespace platform

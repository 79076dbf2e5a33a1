#include "platform/ReleaseRange.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

bool ReleaseRange(const cFd& fd, uint64_t offset, uint64_t length) {
    if (length == 0) return true;
    return ::fallocate(fd.Get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                       static_cast<off_t>(offset), static_cast<off_t>(length)) == 0;
}

bool TruncateInBackground(const cFd& fd, uint64_t length) {
    // Two generations, so that the cutting process is nobody's child to wait for. Both
    // run only system calls after the fork: the caller may have threads.
    const pid_t middle = ::_Fork();
    if (middle < 0) return false;
    if (middle == 0) {
        const pid_t cutter = ::_Fork();
        if (cutter != 0) ::_exit(cutter < 0 ? 1 : 0);
        ::setsid();  // out of the terminal's reach: Ctrl-C there is not meant for it
        const unsigned keep = static_cast<unsigned>(fd.Get());
        if (keep > 0) ::close_range(0, keep - 1, 0);
        ::close_range(keep + 1, UINT_MAX, 0);
        while (::ftruncate(fd.Get(), static_cast<off_t>(length)) != 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    int status = 0;
    pid_t r = 0;
    do r = ::waitpid(middle, &status, 0);
    while (r < 0 && errno == EINTR);
    return r == middle && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform

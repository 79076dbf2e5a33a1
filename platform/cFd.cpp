/*
 * Implements the descriptor owner and the file helpers built on it. Opening goes through OpenPath,
 * so any confinement on the calling thread applies. The positional reads and writes loop until the
 * span is done, retrying on EINTR and stopping at end of file or at the first error.
 */
#include "platform/cFd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ConfinedPaths.h"
#include "platform/ErrnoToWin32.h"

namespace platform {

cFd& cFd::operator=(cFd&& other) noexcept {
    // The self check keeps a self-move from closing the descriptor it is about to take.
    if (this != &other) {
        Reset();
        m_fd = other.Release();
    }
    return *this;
}

cFd::~cFd() {
    Reset();
}

int cFd::Release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

void cFd::Reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

cFd OpenFile(const std::string& path, enOpenMode mode, uint32_t& error) {
    int flags = 0;
    // Each mode maps to access and creation flags; new files are created with mode 0644, less the
    // umask.
    switch (mode) {
        case enOpenMode::kRead:
            flags |= O_RDONLY;
            break;
        case enOpenMode::kReadWrite:
            flags |= O_RDWR;
            break;
        case enOpenMode::kCreateExclusive:
            flags |= O_WRONLY | O_CREAT | O_EXCL;
            break;
        case enOpenMode::kCreateTruncate:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
    }
    return OpenPath(path, flags, 0644, error);
}

size_t ReadAt(const cFd& fd, uint64_t offset, std::span<std::byte> out, uint32_t& error) {
    error = 0;
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(fd.Get(), out.data() + done, out.size() - done,
                            static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoToWin32(errno);
            break;
        }
        // End of file stops the loop early with error still 0.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t WriteAt(const cFd& fd, uint64_t offset, std::span<const std::byte> data, uint32_t& error) {
    error = 0;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pwrite(fd.Get(), data.data() + done, data.size() - done,
                             static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoToWin32(errno);
            break;
        }
        // A write that moves nothing would loop forever, so it is reported as a full device.
        if (n == 0) {
            error = ErrnoToWin32(ENOSPC);
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

bool FileSizeOf(const cFd& fd, uint64_t& size) {
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool Truncate(const cFd& fd, uint64_t size, uint32_t& error) {
    error = ::ftruncate(fd.Get(), static_cast<off_t>(size)) == 0 ? 0 : ErrnoToWin32(errno);
    return error == 0;
}

bool Flush(const cFd& fd, uint32_t& error) {
    error = ::fsync(fd.Get()) == 0 ? 0 : ErrnoToWin32(errno);
    return error == 0;
}

cFd ReopenForSyncWrites(const cFd& fd) {
    // Opening /proc/self/fd/N opens the file anew, giving a separate open file with its own flags,
    // unlike dup, which would share them.
    const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
    return cFd(::open(self.c_str(), O_RDWR | O_DSYNC | O_CLOEXEC));
}

bool LockForWriting(const cFd& fd) {
    int r = 0;
    do r = ::flock(fd.Get(), LOCK_EX);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

}  // namespace platform

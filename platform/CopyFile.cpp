#include "platform/CopyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/Win32Error.h"
#include "platform/ErrnoToWin32.h"
#include "platform/cFd.h"

namespace platform {
namespace {

constexpr size_t kChunk = 4u << 20;

// Moves one chunk; returns the bytes moved (0 at end of file) or -1 with errno set.
// copy_file_range lets the kernel move the data without a trip through user space;
// file systems that cannot do it (or cross-device pairs on older kernels) fall back
// to read and write.
ssize_t CopyChunk(int in, int out, off_t offset, std::vector<char>& buffer, bool& plainIo) {
    if (!plainIo) {
        off_t inOffset = offset;
        off_t outOffset = offset;
        const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, kChunk, 0);
        if (n >= 0) return n;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
            errno != EBADF)
            return -1;
        plainIo = true;
    }
    if (buffer.empty()) buffer.resize(kChunk);
    ssize_t got;
    do got = ::pread(in, buffer.data(), buffer.size(), offset);
    while (got < 0 && errno == EINTR);
    if (got <= 0) return got;
    ssize_t put = 0;
    while (put < got) {
        const ssize_t n = ::pwrite(out, buffer.data() + put, static_cast<size_t>(got - put), offset + put);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
        put += n;
    }
    return got;
}

uint32_t CopyContents(int in, int out, uint64_t total, CopyProgressFn progress, void* context) {
    if (progress && !progress(context, enCopyEvent::kStarted, total, 0)) return win32::kRequestAborted;
    std::vector<char> buffer;
    bool plainIo = false;
    off_t done = 0;
    off_t flushedTo = 0;
    for (;;) {
        const ssize_t n = CopyChunk(in, out, done, buffer, plainIo);
        if (n < 0) return ErrnoToWin32(errno);
        if (n == 0) break;
        // Start writing this chunk back and wait for the one before it: one chunk is in
        // flight, and progress never runs ahead of the device by more than that.
        ::sync_file_range(out, done, n, SYNC_FILE_RANGE_WRITE);
        if (done > flushedTo)
            ::sync_file_range(out, flushedTo, done - flushedTo,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER);
        flushedTo = done;
        done += n;
        if (progress &&
            !progress(context, enCopyEvent::kChunkDone, total, static_cast<uint64_t>(done)))
            return win32::kRequestAborted;
    }
    return ::fsync(out) == 0 ? 0 : ErrnoToWin32(errno);
}

}  // namespace

uint32_t CopyFile(const std::string& source, const std::string& destination, bool replace,
                  CopyProgressFn progress, void* context) {
    cFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return ErrnoToWin32(errno);
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0) return ErrnoToWin32(errno);
    if (S_ISDIR(st.st_mode)) return win32::kAccessDenied;

    // A link on the stick never leads the copy to a file elsewhere.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    if (replace) {
        struct stat existing {};
        if (::lstat(destination.c_str(), &existing) == 0) {
            // Truncating the source itself would lose it.
            if (existing.st_dev == st.st_dev && existing.st_ino == st.st_ino)
                return win32::kSharingViolation;
            if (S_ISREG(existing.st_mode) && (existing.st_mode & 0222) == 0)
                return win32::kAccessDenied;
        }
        flags |= O_TRUNC;
    } else {
        flags |= O_EXCL;
    }
    cFd out(::open(destination.c_str(), flags, 0644));
    if (!out) return ErrnoToWin32(errno);

    const uint32_t error = CopyContents(in.Get(), out.Get(), static_cast<uint64_t>(st.st_size),
                                        progress, context);
    if (error != 0) {
        out.Reset();
        ::unlink(destination.c_str());
    }
    return error;
}

}  // namespace platform

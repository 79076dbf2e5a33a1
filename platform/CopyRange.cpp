/*
 * Copies a byte range between two descriptors, preferring copy_file_range and falling back to
 * buffered reads and writes. CopyRange asks for at most 1 GiB per call, with explicit offsets that
 * leave the descriptors' file positions as they are. On errnos that mean the call cannot serve
 * this pair, the rest goes through CopyThroughBuffer in 1 MiB pieces. Both return the bytes
 * copied; a short count with error 0 means the source ended. OpenCopySource opens and stats a
 * source, refusing folders.
 */
#include "platform/CopyRange.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "common/Win32Error.h"
#include "platform/ConfinedPaths.h"
#include "platform/ErrnoToWin32.h"

namespace platform {

namespace {

constexpr size_t kChunk = 1u << 20;

uint64_t CopyThroughBuffer(const cFd& in, uint64_t inOffset, const cFd& out, uint64_t outOffset,
                           uint64_t length, uint32_t& error) {
    // nothrow new turns an allocation failure into an ENOMEM error instead of an exception.
    std::unique_ptr<std::byte[]> buffer(new (std::nothrow) std::byte[kChunk]);
    if (!buffer) {
        error = ErrnoToWin32(ENOMEM);
        return 0;
    }
    uint64_t done = 0;
    while (done < length) {
        const size_t want = length - done < kChunk ? static_cast<size_t>(length - done) : kChunk;
        const size_t got = ReadAt(in, inOffset + done, std::span(buffer.get(), want), error);
        if (got > 0) {
            const size_t put = WriteAt(out, outOffset + done,
                                       std::span<const std::byte>(buffer.get(), got), error);
            done += put;
            // A short write ends the copy with what reached out; error is left as WriteAt set it.
            if (put < got) return done;
        }
        // A short read means the source ended or ReadAt failed; either way the copy ends here.
        if (got < want) return done;
    }
    return done;
}

}  // namespace

uint64_t CopyRange(const cFd& in, uint64_t inOffset, const cFd& out, uint64_t outOffset,
                   uint64_t length, uint32_t& error) {
    error = 0;
    uint64_t done = 0;
    while (done < length) {
        auto from = static_cast<off_t>(inOffset + done);
        auto to = static_cast<off_t>(outOffset + done);
        const uint64_t left = length - done;
        // Offsets are recomputed from done on each pass, so a partial copy_file_range resumes
        // where it stopped.
        const size_t want = left < (1u << 30) ? static_cast<size_t>(left) : (1u << 30);
        const ssize_t n = ::copy_file_range(in.Get(), &from, out.Get(), &to, want, 0);
        if (n > 0) {
            done += static_cast<uint64_t>(n);
            continue;
        }
        if (n == 0) return done;  // the source ended
        if (errno == EINTR) continue;
        // The fallback starts at done, so bytes already copied by the kernel are not copied again.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
            errno == EBADF || errno == ETXTBSY || errno == EPERM) {
            return done + CopyThroughBuffer(in, inOffset + done, out, outOffset + done,
                                            length - done, error);
        }
        error = ErrnoToWin32(errno);
        return done;
    }
    return done;
}

cFd OpenCopySource(const std::string& source, struct stat& st, uint32_t& error) {
    cFd in = OpenPath(source, O_RDONLY, 0, error);
    if (!in) return in;
    if (::fstat(in.Get(), &st) != 0) {
        error = ErrnoToWin32(errno);
        return cFd();
    }
    // Only folders are refused here; other file types are passed through.
    if (S_ISDIR(st.st_mode)) {
        error = win32::kAccessDenied;
        return cFd();
    }
    return in;
}

}  // namespace platform

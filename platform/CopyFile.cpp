/*
 * Copies a file into a destination resolved through the write confinement, pacing writeback so
 * that progress follows the device. CopyFile opens and checks the source, resolves and vets the
 * destination entry, and opens it with flags chosen by replace. CopyContents then moves the data
 * in chunks through CopyRange. On an error or a cancel, the partial destination is closed and
 * unlinked through the resolved entry.
 */
#include "platform/CopyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Win32Error.h"
#include "platform/ConfinedPaths.h"
#include "platform/CopyRange.h"
#include "platform/ErrnoToWin32.h"
#include "platform/cFd.h"

namespace platform {
namespace {

// 4 MiB per CopyRange call and per progress step.
constexpr size_t kChunk = 4u << 20;

// Copies from offset 0 at the same offset on both sides and stops when CopyRange returns 0; total
// only goes to progress and never ends the loop.
uint32_t CopyContents(const cFd& in, const cFd& out, uint64_t total, CopyProgressFn progress,
                      void* context) {
    if (progress && !progress(context, enCopyEvent::kStarted, total, 0))
        return win32::kRequestAborted;
    off_t done = 0;
    off_t flushedTo = 0;
    for (;;) {
        uint32_t error = 0;
        const auto n = static_cast<off_t>(CopyRange(in, static_cast<uint64_t>(done), out,
                                                    static_cast<uint64_t>(done), kChunk, error));
        if (error != 0) return error;
        if (n == 0) break;
        // Start writing this chunk back and wait for the one before it: one chunk is in
        // flight, and progress never runs ahead of the device by more than that.
        ::sync_file_range(out.Get(), done, n, SYNC_FILE_RANGE_WRITE);
        // First pass: done = 0 and flushedTo = 0, so nothing is waited on. Second pass: done = 4
        // MiB, so it waits for [0, 4 MiB) while the new chunk starts writeback.
        if (done > flushedTo)
            ::sync_file_range(
                out.Get(), flushedTo, done - flushedTo,
                SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        // The chunk just started becomes the one the next pass waits for.
        flushedTo = done;
        done += n;
        if (progress &&
            !progress(context, enCopyEvent::kChunkDone, total, static_cast<uint64_t>(done)))
            return win32::kRequestAborted;
    }
    // The results of sync_file_range are not checked; fsync reports late device errors and puts
    // the last chunk down.
    return ::fsync(out.Get()) == 0 ? 0 : ErrnoToWin32(errno);
}

}  // namespace

uint32_t CopyFile(const std::string& source, const std::string& destination, bool replace,
                  CopyProgressFn progress, void* context) {
    uint32_t error = 0;
    struct stat st {};
    const cFd in = OpenCopySource(source, st, error);
    if (!in) return error;

    sEntry target;
    if (!ResolveEntry(destination, enAccess::kWriteFile, target, error)) return error;
    // The stick's root and the folders above it are never valid file targets.
    if (target.isRoot || target.isAbove) return win32::kAccessDenied;
    // A link on the stick never leads the copy to a file elsewhere.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW;
    if (replace) {
        struct stat existing {};
        // AT_SYMLINK_NOFOLLOW examines a link itself, so st_dev and st_ino are the link's own.
        if (::fstatat(target.dir, target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            // Truncating the source itself would lose it.
            if (existing.st_dev == st.st_dev && existing.st_ino == st.st_ino)
                return win32::kSharingViolation;
            // A regular file with no write bit set is refused before O_TRUNC could empty it.
            if (S_ISREG(existing.st_mode) && (existing.st_mode & 0222) == 0)
                return win32::kAccessDenied;
        }
        flags |= O_TRUNC;
    } else {
        // O_EXCL makes the open fail on an existing destination and leaves that file untouched.
        flags |= O_EXCL;
    }
    cFd out = OpenPath(destination, flags, 0644, error);
    if (!out) return error;

    error = CopyContents(in, out, static_cast<uint64_t>(st.st_size), progress, context);
    if (error != 0) {
        // The unlink goes through target.dir, so it removes the entry that was resolved under the
        // confinement; its result is ignored.
        out.Reset();
        ::unlinkat(target.dir, target.name.c_str(), 0);
    }
    return error;
}

}  // namespace platform

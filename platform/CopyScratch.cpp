/*
 * Opens the source, creates or truncates the destination to the source's full length, then copies
 * each clamped part in chunks of at most kChunk bytes to the same offset in both files, so bytes
 * outside the parts are never written. Progress gets one kStarted report with the clamped total,
 * then a kChunkDone report after each CopyRange call. A false answer from it stops the copy.
 */
#include "platform/CopyScratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/Win32Error.h"
#include "platform/ConfinedPaths.h"
#include "platform/CopyRange.h"
#include "platform/ErrnoToWin32.h"
#include "platform/cFd.h"

namespace platform {
namespace {
constexpr uint64_t kChunk = 16u << 20;
}  // namespace

uint32_t CopyToScratch(const std::string& source, const std::string& destination,
                       const std::vector<sByteRange>& parts, CopyProgressFn progress,
                       void* context) {
    uint32_t error = 0;
    struct stat st {};
    const cFd in = OpenCopySource(source, st, error);
    if (!in) return error;
    const auto size = static_cast<uint64_t>(st.st_size);
    // Through the thread's write confinement, as every write of the platform layer.
    cFd out = OpenPath(destination, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600, error);
    if (!out) return error;
    // Setting the length up front makes the destination as long as the source even when the parts
    // cover only some of it.
    if (::ftruncate(out.Get(), st.st_size) != 0) return ErrnoToWin32(errno);

    std::vector<sByteRange> copied = parts;
    if (copied.empty()) copied.push_back({0, size});
    uint64_t total = 0;
    for (sByteRange& part : copied) {
        // Parts are clamped to the source's size: in a 120-byte file, {100, 50} becomes {100, 20}
        // and {200, 10} becomes {120, 0}.
        part.offset = std::min(part.offset, size);
        part.length = std::min(part.length, size - part.offset);
        total += part.length;
    }
    if (progress && !progress(context, enCopyEvent::kStarted, total, 0))
        return win32::kRequestAborted;
    uint64_t done = 0;
    for (const sByteRange& part : copied) {
        for (uint64_t at = 0; at < part.length;) {
            const uint64_t want = std::min(kChunk, part.length - at);
            const uint64_t n = CopyRange(in, part.offset + at, out, part.offset + at, want, error);
            if (error != 0) return error;
            if (n == 0) return win32::kGeneric;  // the source shrank under the copy
            at += n;
            done += n;
            if (progress && !progress(context, enCopyEvent::kChunkDone, total, done))
                return win32::kRequestAborted;
        }
    }
    return 0;
}

}  // namespace platform

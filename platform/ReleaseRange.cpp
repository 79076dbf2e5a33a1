#include "platform/ReleaseRange.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "platform/SystemPaths.h"

namespace platform {

bool ReleaseRange(const cFd& fd, uint64_t offset, uint64_t length) {
    if (length == 0) return true;
    return ::fallocate(fd.Get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                       static_cast<off_t>(offset), static_cast<off_t>(length)) == 0;
}

std::vector<std::pair<uint64_t, uint64_t>> DelayedAllocations(const cFd& fd, uint64_t from,
                                                              uint64_t to) {
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    constexpr unsigned kBatch = 64;
    alignas(fiemap) std::array<std::byte, sizeof(fiemap) + kBatch * sizeof(fiemap_extent)> buffer;
    uint64_t next = from;
    while (next < to) {
        std::fill(buffer.begin(), buffer.end(), std::byte{0});
        auto* query = new (buffer.data()) fiemap;
        query->fm_start = next;
        query->fm_length = to - next;
        query->fm_extent_count = kBatch;  // no FIEMAP_FLAG_SYNC: that would write it all
        if (::ioctl(fd.Get(), FS_IOC_FIEMAP, query) != 0) break;
        const uint64_t asked = next;
        for (unsigned i = 0; i < query->fm_mapped_extents; ++i) {
            const fiemap_extent& extent = query->fm_extents[i];
            const uint64_t logical = extent.fe_logical;
            const uint64_t extentEnd = logical + extent.fe_length;
            const uint64_t start = std::max(logical, from);
            const uint64_t end = std::min(extentEnd, to);
            if ((extent.fe_flags & FIEMAP_EXTENT_DELALLOC) && end > start) {
                if (!ranges.empty() && ranges.back().first + ranges.back().second == start)
                    ranges.back().second += end - start;
                else
                    ranges.emplace_back(start, end - start);
            }
            next = std::max(next, extentEnd);
            if (extent.fe_flags & FIEMAP_EXTENT_LAST) return ranges;
        }
        if (next == asked) break;  // nothing more mapped before to
    }
    return ranges;
}

namespace {

// How long the cutting process waits before it cuts: always at once, except in builds
// with tests, which hold it back to see who waits for it.
timespec CutDelay() {
    timespec delay{};
#ifdef QUOVANE_TEST_SEAMS
    const long value = std::strtol(TestSetting("QUOVANE_CUT_DELAY_MS").c_str(), nullptr, 10);
    if (value > 0) delay = {value / 1000, value % 1000 * 1000000};
#endif
    return delay;
}

}  // namespace

bool TruncateInBackground(const cFd& fd, uint64_t length) {
    const timespec delay = CutDelay();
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
        if (delay.tv_sec != 0 || delay.tv_nsec != 0) ::nanosleep(&delay, nullptr);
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

#include "platform/OpenBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "common/Win32Error.h"
#include "platform/ErrnoToWin32.h"

namespace platform {
namespace {

// Cleared the first time the kernel answers openat2 with ENOSYS.
std::atomic<bool> g_haveOpenat2{true};

std::vector<std::string_view> Components(std::string_view rel) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos < rel.size()) {
        const size_t slash = rel.find('/', pos);
        const size_t end = slash == std::string_view::npos ? rel.size() : slash;
        if (end > pos) parts.push_back(rel.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// What the refusal of a link or a mount crossing becomes: the walk and openat2 give
// different errno values for the same thing.
uint32_t BeneathError(int error) {
    if (error == ELOOP || error == EXDEV) return win32::kAccessDenied;
    return ErrnoToWin32(error);
}

// Where an open file lies: its device and, where the kernel tells it, its mount.
struct sPlace {
    uint64_t device = 0;
    uint64_t mount = 0;
    bool haveMount = false;
};

bool PlaceOf(int fd, sPlace& place) {
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0) return false;
    place.device = (uint64_t{info.stx_dev_major} << 32) | info.stx_dev_minor;
    place.haveMount = (info.stx_mask & STATX_MNT_ID) != 0;
    place.mount = info.stx_mnt_id;
    return true;
}

bool SamePlace(const sPlace& a, const sPlace& b) {
    if (a.device != b.device) return false;
    return !(a.haveMount && b.haveMount) || a.mount == b.mount;
}

cFd OpenWithOpenat2(const cFd& dir, std::string_view rel, int flags, unsigned mode, int& error) {
    // "" is the directory itself, which openat2 calls ".".
    std::string path(".");
    for (std::string_view part : Components(rel)) {
        path.push_back('/');
        path.append(part);
    }
    open_how how{};
    how.flags = static_cast<decltype(how.flags)>(static_cast<unsigned>(flags | O_CLOEXEC));
    // openat2 takes a mode only where a file is made (O_TMPFILE includes O_DIRECTORY).
    const bool makes = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    how.mode = makes ? decltype(how.mode){mode} : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
    long fd;
    do fd = ::syscall(SYS_openat2, dir.Get(), path.c_str(), &how, sizeof how);
    while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    return cFd(static_cast<int>(fd));
}

// One component at a time, each opened without following a link and checked to lie
// on the directory's own mount. A truncation waits until the file is known to be ours.
cFd OpenByWalking(const cFd& dir, std::string_view rel, int flags, unsigned mode, int& error) {
    sPlace home;
    if (!PlaceOf(dir.Get(), home)) {
        error = errno;
        return cFd();
    }
    const std::vector<std::string_view> parts = Components(rel);
    cFd current;
    int at = dir.Get();
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string name(parts[i]);
        cFd next(::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            // A link opened with O_NOFOLLOW and O_DIRECTORY is "not a directory".
            struct stat entry {};
            error = errno == ENOTDIR &&
                            ::fstatat(at, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISLNK(entry.st_mode)
                        ? ELOOP
                        : errno;
            return cFd();
        }
        sPlace place;
        if (!PlaceOf(next.Get(), place) || !SamePlace(place, home)) {
            error = EXDEV;
            return cFd();
        }
        current = std::move(next);
        at = current.Get();
    }
    const std::string last = parts.empty() ? std::string(".") : std::string(parts.back());
    const bool truncate = (flags & O_TRUNC) != 0;
    const int openFlags = (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC;
    cFd file(::openat(at, last.c_str(), openFlags, mode));
    if (!file) {
        error = errno;
        return cFd();
    }
    sPlace place;
    if (!PlaceOf(file.Get(), place) || !SamePlace(place, home)) {
        error = EXDEV;
        return cFd();
    }
    if (truncate && ::ftruncate(file.Get(), 0) != 0) {
        error = errno;
        return cFd();
    }
    error = 0;
    return file;
}

}  // namespace

bool IsPlainRelativePath(std::string_view rel) {
    if (!rel.empty() && rel.front() == '/') return false;
    for (std::string_view part : Components(rel))
        if (part == "." || part == "..") return false;
    return true;
}

cFd OpenBeneath(const cFd& dir, std::string_view rel, int flags, unsigned mode, uint32_t& error,
                enBeneath how) {
    if (!dir || !IsPlainRelativePath(rel)) {
        error = win32::kAccessDenied;
        return cFd();
    }
    int failure = 0;
    cFd file;
    if (how != enBeneath::kWalk && g_haveOpenat2.load(std::memory_order_relaxed)) {
        file = OpenWithOpenat2(dir, rel, flags, mode, failure);
        if (failure == ENOSYS && how == enBeneath::kAuto) {
            g_haveOpenat2.store(false, std::memory_order_relaxed);
            file = OpenByWalking(dir, rel, flags, mode, failure);
        }
    } else if (how == enBeneath::kOpenat2) {
        failure = ENOSYS;
    } else {
        file = OpenByWalking(dir, rel, flags, mode, failure);
    }
    error = failure == 0 ? 0 : BeneathError(failure);
    return file;
}

}  // namespace platform

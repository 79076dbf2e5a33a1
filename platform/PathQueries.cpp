/*
 * Answers questions about a path on the stick: whether it exists, a file's size, the space free on
 * its file system, and flushing that file system. Each first goes through ResolveEntry or
 * OpenPath, so a path they refuse reads as absent or returns their error.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ConfinedPaths.h"
#include "platform/ErrnoToWin32.h"
#include "platform/FileOps.h"
#include "platform/cFd.h"

namespace platform {

bool PathExists(const std::string& path) {
    sEntry entry;
    uint32_t error = 0;
    if (!ResolveEntry(path, enAccess::kRead, entry, error)) return false;
    struct stat st {};
    // For the root, AT_EMPTY_PATH stats the directory descriptor itself. Otherwise a link is
    // statted rather than followed, so a dangling link still exists.
    const int flags = entry.isRoot ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
    return ::fstatat(entry.dir, entry.name.c_str(), &st, flags) == 0;
}

uint32_t FileSize(const std::string& path, uint64_t& size) {
    uint32_t error = 0;
    // An O_PATH descriptor is enough for fstat and needs no read permission.
    const cFd file = OpenPath(path, O_PATH, 0, error);
    if (!file) return error;
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) return ErrnoToWin32(errno);
    size = static_cast<uint64_t>(st.st_size);
    return 0;
}

uint32_t FreeSpace(const std::string& path, uint64_t& available) {
    uint32_t error = 0;
    const cFd place = OpenPath(path, O_PATH, 0, error);
    if (!place) return error;
    struct statvfs vfs {};
    if (::fstatvfs(place.Get(), &vfs) != 0) return ErrnoToWin32(errno);
    // f_bavail counts the blocks free to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4096000.
    available = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    return 0;
}

uint32_t SyncFileSystem(const std::string& path) {
    uint32_t error = 0;
    // syncfs needs a descriptor opened for real, so this uses O_RDONLY rather than O_PATH.
    const cFd fd = OpenPath(path, O_RDONLY, 0, error);
    if (!fd) return error;
    return ::syncfs(fd.Get()) == 0 ? 0 : ErrnoToWin32(errno);
}

}  // namespace platform

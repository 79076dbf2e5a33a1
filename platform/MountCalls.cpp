#include "platform/MountCalls.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoToWin32.h"

namespace platform {
namespace {

// The kernel follows this link to the opened folder itself, whatever its path is now.
std::string PathOfOpened(const cFd& folder) {
    return "/proc/self/fd/" + std::to_string(folder.Get());
}

}  // namespace

uint32_t UnmountFolder(const std::string& folder) {
    // Never lazily: a volume that is still in use must not be formatted under its users.
    if (::umount2(folder.c_str(), UMOUNT_NOFOLLOW) != 0) return ErrnoToWin32(errno);
    return 0;
}

cFd OpenFolder(const std::string& path, uint32_t& error) {
    cFd folder(::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    error = folder ? 0 : ErrnoToWin32(errno);
    return folder;
}

uint32_t MountDevice(const std::string& device, const cFd& folder, const std::string& type,
                     const std::string& data) {
    if (::mount(device.c_str(), PathOfOpened(folder).c_str(), type.c_str(), MS_NOSUID | MS_NODEV,
                data.empty() ? nullptr : data.c_str()) != 0)
        return ErrnoToWin32(errno);
    return 0;
}

bool LockFolder(const cFd& folder) {
    const std::string path = PathOfOpened(folder);
    // Root writes through permission bits, but not through a read-only mount.
    if (::mount("none", path.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC,
                "size=4k,nr_inodes=2,mode=0500") == 0)
        return true;
    ::chmod(path.c_str(), 0);
    return false;
}

uint32_t FlushFileSystemOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ErrnoToWin32(errno);
    uint32_t error = 0;
    if (::syncfs(fd) != 0) error = ErrnoToWin32(errno);
    ::close(fd);
    return error;
}

}  // namespace platform

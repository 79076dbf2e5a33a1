#include "platform/MountCalls.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoToWin32.h"

namespace platform {

uint32_t UnmountFolder(const std::string& folder) {
    // Never lazily: a volume that is still in use must not be formatted under its users.
    if (::umount2(folder.c_str(), UMOUNT_NOFOLLOW) != 0) return ErrnoToWin32(errno);
    return 0;
}

uint32_t MountDevice(const std::string& device, const std::string& folder, const std::string& type,
                     const std::string& data) {
    if (::mount(device.c_str(), folder.c_str(), type.c_str(), MS_NOSUID | MS_NODEV,
                data.empty() ? nullptr : data.c_str()) != 0)
        return ErrnoToWin32(errno);
    return 0;
}

bool LockFolder(const std::string& folder) {
    // Root writes through permission bits, but not through a read-only mount.
    if (::mount("none", folder.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC,
                "size=4k,nr_inodes=2,mode=0500") == 0)
        return true;
    ::chmod(folder.c_str(), 0);
    return false;
}

bool NodeIsDevice(const std::string& path, uint32_t major, uint32_t minor, bool allowFile) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    if (S_ISREG(info.st_mode)) return allowFile;
    return S_ISBLK(info.st_mode) && ::major(info.st_rdev) == major &&
           ::minor(info.st_rdev) == minor;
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

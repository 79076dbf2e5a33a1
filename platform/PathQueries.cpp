#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoToWin32.h"
#include "platform/FileOps.h"
#include "platform/cFd.h"

namespace platform {

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

uint32_t FileSize(const std::string& path, uint64_t& size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return ErrnoToWin32(errno);
    size = static_cast<uint64_t>(st.st_size);
    return 0;
}

uint32_t FreeSpace(const std::string& path, uint64_t& available) {
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0) return ErrnoToWin32(errno);
    available = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    return 0;
}

uint32_t SyncFileSystem(const std::string& path) {
    cFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return ErrnoToWin32(errno);
    return ::syncfs(fd.Get()) == 0 ? 0 : ErrnoToWin32(errno);
}

}  // namespace platform

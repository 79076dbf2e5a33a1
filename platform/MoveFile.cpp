#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Win32Error.h"
#include "platform/ErrnoToWin32.h"
#include "platform/FileOps.h"

namespace platform {

uint32_t MoveFile(const std::string& from, const std::string& to, bool replace) {
    if (replace) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : ErrnoToWin32(errno);

    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) return ErrnoToWin32(error);

    // File systems without RENAME_NOREPLACE: test first. The gap between the test and
    // the rename is only open to another writer on the same stick.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return win32::kFileExists;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : ErrnoToWin32(errno);
}

}  // namespace platform

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Win32Error.h"
#include "platform/ConfinedPaths.h"
#include "platform/ErrnoToWin32.h"
#include "platform/FileOps.h"

namespace platform {

uint32_t MakeDirectory(const std::string& path) {
    sEntry entry;
    uint32_t error = 0;
    if (!ResolveEntry(path, enAccess::kWriteFolder, entry, error)) return error;
    // The stick's root and the folders above it are there while the job runs, and
    // are never made: a root that went away must not come back on another disk.
    if (entry.isRoot || entry.isAbove) return win32::kFileExists;
    if (::mkdirat(entry.dir, entry.name.c_str(), 0755) == 0) return 0;
    const int failure = errno;
    if (failure == EEXIST && entry.holder) {
        // On the stick, something of that name that is not a folder (a link that may
        // lead anywhere) is no folder to write into.
        struct stat st {};
        if (::fstatat(entry.dir, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode))
            return win32::kAccessDenied;
    }
    return ErrnoToWin32(failure);
}

bool IsDirectory(const std::string& path) {
    sEntry entry;
    uint32_t error = 0;
    if (!ResolveEntry(path, enAccess::kRead, entry, error)) return false;
    struct stat st {};
    const int flags = entry.isRoot ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
    return ::fstatat(entry.dir, entry.name.c_str(), &st, flags) == 0 && S_ISDIR(st.st_mode);
}

uint32_t RemoveDirectory(const std::string& path) {
    sEntry entry;
    uint32_t error = 0;
    if (!ResolveEntry(path, enAccess::kWriteFolder, entry, error)) return error;
    if (entry.isRoot || entry.isAbove) return win32::kAccessDenied;
    return ::unlinkat(entry.dir, entry.name.c_str(), AT_REMOVEDIR) == 0 ? 0 : ErrnoToWin32(errno);
}

}  // namespace platform

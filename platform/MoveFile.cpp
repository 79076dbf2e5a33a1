/*
 * Renames an entry on the stick once both paths have resolved to a directory descriptor and a
 * final name, refusing the root and folders above it. With replace, renameat overwrites any
 * target. Without it, RENAME_NOREPLACE is tried first. Where the kernel or file system rejects
 * that flag, an existence test followed by a plain rename stands in.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Win32Error.h"
#include "platform/ConfinedPaths.h"
#include "platform/ErrnoToWin32.h"
#include "platform/FileOps.h"

namespace platform {

uint32_t MoveFile(const std::string& from, const std::string& to, bool replace) {
    sEntry source, target;
    uint32_t error = 0;
    if (!ResolveEntry(from, enAccess::kWriteFile, source, error)) return error;
    if (!ResolveEntry(to, enAccess::kWriteFile, target, error)) return error;
    if (source.isRoot || source.isAbove || target.isRoot || target.isAbove)
        return win32::kAccessDenied;
    const char* fromName = source.name.c_str();
    const char* toName = target.name.c_str();
    if (replace)
        return ::renameat(source.dir, fromName, target.dir, toName) == 0 ? 0 : ErrnoToWin32(errno);

    if (::renameat2(source.dir, fromName, target.dir, toName, RENAME_NOREPLACE) == 0) return 0;
    const int failure = errno;
    // EINVAL, ENOSYS and EOPNOTSUPP mean the flag itself is unsupported; any other failure, EEXIST
    // among them, is returned as it is.
    if (failure != EINVAL && failure != ENOSYS && failure != EOPNOTSUPP)
        return ErrnoToWin32(failure);

    // File systems without RENAME_NOREPLACE: test first. The gap between the test and
    // the rename is only open to another writer on the same stick.
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW makes a dangling link at the target still count as existing.
    if (::fstatat(target.dir, toName, &st, AT_SYMLINK_NOFOLLOW) == 0) return win32::kFileExists;
    return ::renameat(source.dir, fromName, target.dir, toName) == 0 ? 0 : ErrnoToWin32(errno);
}

}  // namespace platform

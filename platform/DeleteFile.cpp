#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Win32Error.h"
#include "platform/ConfinedPaths.h"
#include "platform/ErrnoToWin32.h"
#include "platform/FileOps.h"

namespace platform {

uint32_t DeleteFile(const std::string& path, bool clearReadOnly) {
    sEntry entry;
    uint32_t error = 0;
    if (!ResolveEntry(path, enAccess::kWriteFile, entry, error)) return error;
    if (entry.isRoot || entry.isAbove) return win32::kAccessDenied;
    struct stat st {};
    if (::fstatat(entry.dir, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return ErrnoToWin32(errno);
    if (S_ISDIR(st.st_mode)) return win32::kAccessDenied;
    const bool readOnly = S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
    if (readOnly) {
        if (!clearReadOnly) return win32::kAccessDenied;
        // A failure here shows up as the unlink's own failure, if any. The entry is a
        // regular file, and fchmodat does not follow a link put there since.
        (void)::fchmodat(entry.dir, entry.name.c_str(), (st.st_mode & 07777) | S_IWUSR, 0);
    }
    return ::unlinkat(entry.dir, entry.name.c_str(), 0) == 0 ? 0 : ErrnoToWin32(errno);
}

}  // namespace platform

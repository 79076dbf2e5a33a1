#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Win32Error.h"
#include "platform/ErrnoToWin32.h"
#include "platform/FileOps.h"

namespace platform {

uint32_t DeleteFile(const std::string& path, bool clearReadOnly) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return ErrnoToWin32(errno);
    if (S_ISDIR(st.st_mode)) return win32::kAccessDenied;
    const bool readOnly = S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
    if (readOnly) {
        if (!clearReadOnly) return win32::kAccessDenied;
        // A failure here shows up as the unlink's own failure, if any.
        (void)::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
    }
    return ::unlink(path.c_str()) == 0 ? 0 : ErrnoToWin32(errno);
}

}  // namespace platform

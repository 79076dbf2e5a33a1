/*
 * Folds related errno values into one Win32-style number each: missing entries, permission
 * refusals, absent media, busy files and full disks each share a code, and any errno not listed
 * becomes kGeneric.
 */
#include "platform/ErrnoToWin32.h"

#include <cerrno>

#include "common/Win32Error.h"

namespace platform {

uint32_t ErrnoToWin32(int error) {
    switch (error) {
        case 0:
            return win32::kSuccess;
        case ENOENT:
            return win32::kFileNotFound;
        case ENOTDIR:
            return win32::kPathNotFound;
        // Opening a directory as a file (EISDIR) is reported as access denied, like a permission
        // failure.
        case EISDIR:
        case EACCES:
        case EPERM:
            return win32::kAccessDenied;
        case EROFS:
            return win32::kWriteProtect;
        case ENOMEDIUM:
        case ENXIO:
        case ENODEV:
            return win32::kNotReady;
        case EBUSY:
        case ETXTBSY:
            return win32::kSharingViolation;
        case EEXIST:
            return win32::kFileExists;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return win32::kDiskFull;
        case ECANCELED:
            return win32::kRequestAborted;
        default:
            return win32::kGeneric;
    }
}

}  // namespace platform

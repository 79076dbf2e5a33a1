/*
 * Creates a directory with mode 0755 and tests for one with lstat, so a link to a directory
 * answers false.
 */
#include "platform/MakeDirectory.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/Win32Error.h"
#include "platform/ErrnoToWin32.h"

namespace platform {

bool MakeDirectory(const std::string& path, uint32_t& error) {
    if (::mkdir(path.c_str(), 0755) == 0) {
        error = 0;
        return true;
    }
    // EEXIST gives kAlreadyExists here rather than ErrnoToWin32's kFileExists.
    error = errno == EEXIST ? win32::kAlreadyExists : ErrnoToWin32(errno);
    return false;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform

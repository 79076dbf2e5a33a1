#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoToWin32.h"
#include "platform/FileOps.h"

namespace platform {

uint32_t MakeDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0 ? 0 : ErrnoToWin32(errno);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint32_t RemoveDirectory(const std::string& path) {
    return ::rmdir(path.c_str()) == 0 ? 0 : ErrnoToWin32(errno);
}

}  // namespace platform

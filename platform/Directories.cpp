#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoToWin32.h"
#include "platform/FileOps.h"

namespace platform {

uint32_t MakeDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0 ? 0 : ErrnoToWin32(errno);
}

uint32_t RemoveDirectory(const std::string& path) {
    return ::rmdir(path.c_str()) == 0 ? 0 : ErrnoToWin32(errno);
}

}  // namespace platform

/*
 * Makes an empty, uniquely named file in the temporary directory and returns its path, or a
 * Win32-style error.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoToWin32.h"
#include "platform/FileOps.h"
#include "platform/SystemPaths.h"

namespace platform {

uint32_t MakeTempFile(std::string& path) {
    std::string name = TempDirectory() + "/quovane-XXXXXX";
    // mkostemp rewrites the six X's of name in place, so name must be a writable copy.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return ErrnoToWin32(errno);
    ::close(fd);
    path = name;
    return 0;
}

}  // namespace platform

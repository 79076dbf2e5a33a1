#include "platform/ReleaseRange.h"

#include <fcntl.h>

namespace platform {

bool ReleaseRange(const cFd& fd, uint64_t offset, uint64_t length) {
    if (length == 0) return true;
    return ::fallocate(fd.Get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                       static_cast<off_t>(offset), static_cast<off_t>(length)) == 0;
}

}  // namespace platform

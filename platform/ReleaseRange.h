#pragma once
#include <cstdint>

#include "platform/cFd.h"

namespace platform {

// Gives the blocks of [offset, offset + length) of the file back to the file system,
// keeping the file's length; the range then reads as zeros. Data still waiting in the
// page cache is dropped without being written. False when the file system can't.
bool ReleaseRange(const cFd& fd, uint64_t offset, uint64_t length);

}  // namespace platform

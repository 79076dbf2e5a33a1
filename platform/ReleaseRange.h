#pragma once
#include <cstdint>

#include "platform/cFd.h"

namespace platform {

// Gives the blocks of [offset, offset + length) of the file back to the file system,
// keeping the file's length; the range then reads as zeros. Data still waiting in the
// page cache is dropped without being written. False when the file system can't.
bool ReleaseRange(const cFd& fd, uint64_t offset, uint64_t length);

// Cuts the file to length in a process of its own, detached from the caller's session,
// and returns at once: a file system may take a good part of a second to free a
// gigabyte. The process shares fd's open file, and with it a lock taken on it
// (LockForWriting), until the cut is done. False when no process could be started; the
// file is then as it was.
bool TruncateInBackground(const cFd& fd, uint64_t length);

}  // namespace platform

#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/cFd.h"

namespace platform {

// Gives the blocks of [offset, offset + length) of the file back to the file system,
// keeping the file's length; the range then reads as zeros. Data still waiting in the
// page cache is dropped without being written. False when the file system can't.
bool ReleaseRange(const cFd& fd, uint64_t offset, uint64_t length);

// The parts of [from, to) whose data still waits in the page cache for blocks (delayed
// allocation), as (offset, length) pairs in file order. Flushing the file would write
// them, while dropping them is cheap; it is freeing blocks already on the disk that can
// take a file system long (discards). Empty where the file system does not say (tmpfs,
// whose flush writes nothing anyway).
std::vector<std::pair<uint64_t, uint64_t>> DelayedAllocations(const cFd& fd, uint64_t from,
                                                              uint64_t to);

// Cuts the file to length in a process of its own, detached from the caller's session,
// and returns at once: a file system may take a good part of a second to free a
// gigabyte. The process shares fd's open file, and with it a lock taken on it
// (LockForWriting), until the cut is done. False when no process could be started; the
// file is then as it was.
bool TruncateInBackground(const cFd& fd, uint64_t length);

}  // namespace platform

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/CopyFile.h"

namespace platform {

// A stretch of a file, in bytes.
struct sByteRange {
    uint64_t offset = 0;
    uint64_t length = 0;
};

// Copies the given parts of source (all of it when parts is empty) into destination,
// which is made as long as source and replaced when it exists; what lies between the
// parts stays a hole and reads as zeros. The copy is scratch, read once and deleted:
// nothing is flushed. Progress follows the bytes of the parts; a cancelled copy gives
// kRequestAborted and leaves the destination as far as it got. A destination that is
// a symbolic link is not followed: the copy fails.
uint32_t CopyToScratch(const std::string& source, const std::string& destination,
                       const std::vector<sByteRange>& parts, CopyProgressFn progress,
                       void* context);

}  // namespace platform

// The large blocks that hold the children arrays of a tree as read: whatever their
// length, all of their memory goes back when they are released.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/LargeMemory.h"

namespace {

// True when some mapping of this process overlaps [from, to).
bool AnyMappingIn(uintptr_t from, uintptr_t to) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t dash = line.find('-');
        const uintptr_t start = std::stoull(line.substr(0, dash), nullptr, 16);
        const uintptr_t end = std::stoull(line.substr(dash + 1), nullptr, 16);
        if (start < to && from < end) return true;
    }
    return false;
}

TEST(LargeMemory, EveryLengthIsReleasedWhole) {
    constexpr size_t kMiB = 1u << 20;
    for (const size_t bytes : {size_t{100}, 2 * kMiB, 2 * kMiB + 100, 33 * kMiB + 4096 + 64}) {
        SCOPED_TRACE(bytes);
        void* at = platform::MapLargeMemory(bytes);
        ASSERT_NE(at, nullptr);
        auto* bytesAt = static_cast<unsigned char*>(at);
        bytesAt[0] = 1;
        bytesAt[bytes - 1] = 1;  // the whole length is usable
        const auto start = reinterpret_cast<uintptr_t>(at);
        platform::UnmapLargeMemory(at, bytes);
        // Nothing of the block, up to the end of its last huge page, stays mapped.
        const uintptr_t end = start + ((bytes + 2 * kMiB - 1) / (2 * kMiB)) * (2 * kMiB);
        EXPECT_FALSE(AnyMappingIn(start, end));
    }
}

}  // namespace

#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "iso9660/cIso9660.h"
#include "platform/cFd.h"

// Whole transfers at sector positions of the image file; anything short is a failure.
// Offsets are 64-bit so that images past 2 GiB are addressed correctly.
namespace iso9660 {

inline uint64_t SectorOffset(uint64_t sector) {
    return sector * kIsoSectorSize;
}

inline uint64_t SectorsFor(uint64_t bytes) {
    return (bytes + kIsoSectorSize - 1) / kIsoSectorSize;
}

inline bool ReadExactly(const platform::cFd& file, uint64_t offset, std::span<std::byte> out) {
    uint32_t error = 0;
    return platform::ReadAt(file, offset, out, error) == out.size();
}

inline bool WriteExactly(const platform::cFd& file, uint64_t offset,
                         std::span<const std::byte> data) {
    uint32_t error = 0;
    return platform::WriteAt(file, offset, data, error) == data.size();
}

}  // namespace iso9660

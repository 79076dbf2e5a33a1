#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/cByteReader.h"
#include "iso9660/cIso9660.h"
#include "platform/cFd.h"

// Sectors of an image file, and the one byte type the engine reads and writes them in.
// Whole transfers at sector positions; anything short is a failure. Offsets are 64-bit
// so that images past 2 GiB are addressed correctly.
namespace iso9660 {

inline constexpr size_t kSectorSize = kIsoSectorSize;

inline uint64_t SectorOffset(uint64_t sector) {
    return sector * kSectorSize;
}

inline uint64_t SectorsFor(uint64_t bytes) {
    return (bytes + kSectorSize - 1) / kSectorSize;
}

// A bounds-checked reader over bytes read from the image.
inline cByteReader ReaderOf(std::span<const std::byte> bytes) {
    return cByteReader(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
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

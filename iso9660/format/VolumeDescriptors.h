#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace iso9660 {

inline constexpr size_t kSectorSize = 2048;

// What a primary or supplementary volume descriptor records about its volume.
struct sVolumeFields {
    std::string_view systemId, volumeId, volumeSetId, publisherId, preparerId, applicationId;
    uint32_t spaceSectors = 0;
    uint32_t pathTableBytes = 0;
    uint32_t typeLSector = 0;
    uint32_t typeMSector = 0;
    uint32_t rootExtent = 0;
    uint32_t rootBytes = 0;
    int64_t rootTime = 0;
};

enum class enVolumeKind { kPrimary, kJoliet };

// Each fills one whole sector, zeros where the descriptor has nothing to say.
bool EncodeVolumeDescriptor(std::span<std::byte, kSectorSize> sector, const sVolumeFields& volume,
                            enVolumeKind kind, int64_t imageTime);
bool EncodeBootRecord(std::span<std::byte, kSectorSize> sector, uint32_t catalogSector);
bool EncodeTerminator(std::span<std::byte, kSectorSize> sector);

}  // namespace iso9660

#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cFd.h"

namespace platform {

// The whole-disk device of a disk number: DevDirectory()/sd followed by letters,
// 0 = sda, 25 = sdz, 26 = sdaa, as the kernel names SCSI disks (USB sticks among them).
std::string DiskDevicePath(uint32_t diskNumber);

using Sector = std::array<std::byte, 512>;

// Whole-sector I/O at a sector index; false with error set on failure or a short transfer.
bool ReadSector(const cFd& fd, uint64_t index, Sector& sector, uint32_t& error);
bool WriteSector(const cFd& fd, uint64_t index, const Sector& sector, uint32_t& error);

}  // namespace platform

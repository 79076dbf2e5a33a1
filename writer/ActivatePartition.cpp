#include "platform/DiskDevice.h"
#include "writer/ResultCodes.h"
#include "writer/Trace.h"
#include "writer/cBrisoltDiskMgrImpl.h"

namespace {
constexpr size_t kBootIndicator = 446;  // first partition entry
constexpr std::byte kActive{0x80};
constexpr std::byte kInactive{0x00};

// A disk without a partition table (a file system from its first sector on) holds boot
// code where a table would hold its first entry: never write there.
bool HasPartitionTable(const platform::Sector& sector) {
    return sector[510] == std::byte{0x55} && sector[511] == std::byte{0xAA};
}

bool WriteBack(const platform::cFd& disk, const platform::Sector& sector) {
    uint32_t error = 0;
    if (!platform::WriteSector(disk, 0, sector, error) || !platform::Flush(disk, error)) {
        Trace("boot indicator: write failed", error);
        return false;
    }
    return true;
}
}  // namespace

uint32_t cBrisoltDiskMgrImpl::ActivatePartition(uint32_t diskNumber) {
    uint32_t error = 0;
    platform::cFd disk = platform::OpenDiskDevice(diskNumber, error);
    if (!disk) {
        // A disk we may not open is left as it is; the stick may boot anyway.
        Trace("ActivatePartition: disk not opened", platform::DiskDevicePath(diskNumber), error);
        return kResultOk;
    }

    platform::Sector sector{};
    if (!platform::ReadSector(disk, 0, sector, error)) {
        Trace("ActivatePartition: read failed", error);
        return kResultGeneral;
    }
    Trace("ActivatePartition: disk", diskNumber);
    if (!HasPartitionTable(sector)) {
        Trace("ActivatePartition: no master boot record");
        return kResultOk;
    }
    if (sector[kBootIndicator] == kActive) return kResultOk;

    sector[kBootIndicator] = kActive;
    if (!WriteBack(disk, sector)) return kResultGeneral;
    platform::Sector check{};
    if (!platform::ReadSector(disk, 0, check, error)) {
        Trace("ActivatePartition: read back failed", error);
        return kResultGeneral;
    }
    Trace(check[kBootIndicator] == kActive ? "active" : "NON-active");
    // The flag is this job's from here on: a failure takes it back.
    return kResultActivated;
}

uint32_t cBrisoltDiskMgrImpl::DeactivatePartition(uint32_t diskNumber) {
    uint32_t error = 0;
    platform::cFd disk = platform::OpenDiskDevice(diskNumber, error);
    if (!disk) {
        Trace("DeactivatePartition: disk not opened", platform::DiskDevicePath(diskNumber), error);
        return kResultGeneral;
    }
    platform::Sector sector{};
    if (!platform::ReadSector(disk, 0, sector, error)) {
        Trace("DeactivatePartition: read failed", error);
        return kResultGeneral;
    }
    if (!HasPartitionTable(sector) || sector[kBootIndicator] != kActive) return kResultOk;
    sector[kBootIndicator] = kInactive;
    return WriteBack(disk, sector) ? kResultOk : kResultGeneral;
}

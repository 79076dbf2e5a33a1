#include "drives/EnumerateRemovableDrives.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <set>
#include <thread>

#include "common/Win32Error.h"
#include "drives/DiskIdentity.h"
#include "drives/SystemDisks.h"
#include "platform/BlockDevice.h"
#include "platform/MountTable.h"
#include "platform/Sysfs.h"
#include "platform/cFd.h"

namespace {

// A reader without its card reports no medium; the card may still be settling in,
// so it gets three chances, 10 ms apart, before it is passed over.
constexpr int kMediumAttempts = 3;
constexpr std::chrono::milliseconds kMediumRetryDelay{10};

cStringObj RootPathOf(const cStringObj& mountPoint) {
    return mountPoint.ends_with('/') ? mountPoint : mountPoint + "/";
}

// The partition's length from sysfs (in 512-byte sectors whatever the device's own
// sector size); a length of 0 is how an empty card reader shows.
uint32_t ReadPartitionLength(const sBlockDevice& device, int64_t& length) {
    std::string text;
    if (!platform::ReadSysfsText(device.sysPath + "/size", text)) return win32::kGeneric;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    uint64_t sectors = 0;
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), sectors);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return win32::kGeneric;
    if (sectors == 0) return win32::kNotReady;
    if (sectors > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / 512)
        return win32::kGeneric;
    length = static_cast<int64_t>(sectors * 512);
    return win32::kSuccess;
}

// Opens the partition for reading and writing, as the write job will, and reads
// its length; a device without medium is tried again.
bool QueryPartitionLength(const sBlockDevice& device, int64_t& length) {
    for (int attempt = 0; attempt < kMediumAttempts; ++attempt) {
        uint32_t error = 0;
        platform::cFd node = platform::OpenFile(platform::DeviceNodePath(device.name),
                                                platform::enOpenMode::kReadWrite, error);
        if (node) error = ReadPartitionLength(device, length);
        if (error == win32::kSuccess) return true;
        if (error != win32::kNotReady) return false;
        std::this_thread::sleep_for(kMediumRetryDelay);
    }
    return false;
}

}  // namespace

cVector<sRemovableVolume> FindRemovableVolumes() {
    cVector<sRemovableVolume> volumes;
    std::vector<platform::sMountEntry> mounts;
    uint32_t error = 0;
    if (!platform::ReadMountTable(mounts, error)) return volumes;
    cBlockDeviceMap devices;
    devices.Load();
    std::set<std::string> systemDisks = DisksHoldingTheSystem(devices, mounts);

    for (const platform::sMountEntry& mount : mounts) {
        // A bind mount of a folder inside the volume is not the volume's root.
        if (mount.root != "/") continue;
        const sBlockDevice* device = devices.OfMount(mount);
        if (!device || systemDisks.count(device->diskName) != 0) continue;
        if (!IsRemovableOrUsbDisk(*device)) continue;
        volumes.push_back({RootPathOf(mount.mountPoint), *device});
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const sRemovableVolume& a, const sRemovableVolume& b) {
                  return a.rootPath < b.rootPath;
              });
    // A volume mounted at several places is one drive: keep its first root path.
    std::set<std::string> seen;
    std::erase_if(volumes, [&seen](const sRemovableVolume& volume) {
        return !seen.insert(volume.device.name).second;
    });
    return volumes;
}

void EnumerateRemovableDrives(cVector<CRemovableDrive>& list) {
    list.clear();
    for (const sRemovableVolume& volume : FindRemovableVolumes()) ProbeRemovableDrive(volume, list);
}

bool ProbeRemovableDrive(const sRemovableVolume& volume, cVector<CRemovableDrive>& list) {
    CRemovableDrive drive;
    drive.rootPath = volume.rootPath;
    // The write job opens the disk by this number; a disk that no sd name can
    // reach must not be listed, or the job would open another one.
    drive.diskNumber = DiskNumberFromName(volume.device.diskName);
    if (drive.diskNumber < 0) return false;
    if (!QueryPartitionLength(volume.device, drive.size)) return false;
    drive.vendorId = ReadDeviceText(volume.device.diskPath + "/device/vendor");
    drive.productId = ReadDeviceText(volume.device.diskPath + "/device/model");
    list.push_back(std::move(drive));
    return true;
}

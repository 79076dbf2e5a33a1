#include "drives/EnumerateRemovableDrives.h"

#include <charconv>
#include <chrono>
#include <limits>
#include <thread>

#include "common/Win32Error.h"
#include "drives/DiskIdentity.h"
#include "platform/Sysfs.h"

namespace {

// A reader without its card reports no medium; the card may still be settling in,
// so it gets three chances, 10 ms apart, before it is passed over.
constexpr int kMediumAttempts = 3;
constexpr std::chrono::milliseconds kMediumRetryDelay{10};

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

// Reads the partition's length; a device without medium is read again.
bool QueryPartitionLength(const sBlockDevice& device, int64_t& length) {
    for (int attempt = 0; attempt < kMediumAttempts; ++attempt) {
        const uint32_t error = ReadPartitionLength(device, length);
        if (error == win32::kSuccess) return true;
        if (error != win32::kNotReady) return false;
        std::this_thread::sleep_for(kMediumRetryDelay);
    }
    return false;
}

}  // namespace

void EnumerateRemovableDrives(cVector<CRemovableDrive>& list) {
    list.clear();
    cVolumeSurvey survey;
    if (!survey.Load()) return;
    for (const sWritableVolume& volume : survey.WritableVolumes())
        ProbeRemovableDrive(volume, list);
}

bool ProbeRemovableDrive(const sWritableVolume& volume, cVector<CRemovableDrive>& list) {
    CRemovableDrive drive;
    drive.rootPath = volume.rootPath;
    drive.diskNumber = volume.diskNumber;
    if (!QueryPartitionLength(volume.device, drive.size)) return false;
    drive.vendorId = ReadDeviceText(volume.device.diskPath + "/device/vendor");
    drive.productId = ReadDeviceText(volume.device.diskPath + "/device/model");
    list.push_back(std::move(drive));
    return true;
}

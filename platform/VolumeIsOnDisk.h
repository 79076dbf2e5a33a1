#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Whether root (with or without a trailing "/") is the mount point of a file system
// that lives on the disk of diskNumber (DiskDevicePath), as the mount table and
// sysfs tell it now: the mount's device number leads through sysfs dev/block to the
// block device, and its disk must be that disk. A stick pulled since the drive list
// was made, another disk that took its name, a root that became a plain folder, or
// tables that cannot be read all give false.
bool VolumeIsOnDisk(const std::string& root, uint32_t diskNumber);

}  // namespace platform

#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/StringTypes.h"
#include "drives/BlockDeviceMap.h"

// What sysfs tells about a disk: whether it can be taken out, its number and its names.

// True when the kernel marks the disk removable or the disk sits on the USB bus (a
// USB hard disk reports itself fixed but is still a drive the user plugs in).
bool IsRemovableOrUsbDisk(const sBlockDevice& device);

// The number of an sd disk from its name: sda 0, sdz 25, sdaa 26; -1 for any other name.
int32_t DiskNumberFromName(std::string_view diskName);

// A vendor or model attribute as the device reports it: up to its first zero byte,
// without the line end sysfs adds, trailing blanks kept; bytes that are not UTF-8
// are read as Latin-1. Empty when the attribute is missing.
cStringObj ReadDeviceText(const std::string& sysfsPath);

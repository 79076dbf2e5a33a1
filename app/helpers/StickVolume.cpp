#include "app/helpers/StickVolume.h"

#include <set>
#include <string_view>
#include <vector>

#include "common/PathParts.h"
#include "drives/BlockDeviceMap.h"
#include "drives/DiskIdentity.h"
#include "drives/SystemDisks.h"
#include "platform/BlockDevice.h"
#include "platform/MountCalls.h"
#include "platform/SystemPaths.h"

enStickLookup FindStickVolume(const std::string& root, sStickVolume& volume) {
    std::vector<platform::sMountEntry> mounts;
    uint32_t error = 0;
    if (!platform::ReadMountTable(mounts, error)) return enStickLookup::kTablesUnreadable;
    const std::string_view mountPoint = WithoutTrailingSlash(root);
    const platform::sMountEntry* mount = platform::MountOnTop(mounts, root);
    if (!mount || mountPoint.empty() || mountPoint.front() != '/')
        return enStickLookup::kNotMounted;

    cBlockDeviceMap devices;
    devices.Load();
    const sBlockDevice* device = devices.OfMount(*mount);
    if (!device) return enStickLookup::kNoBlockDevice;
    const sBlockDevice* disk = devices.ByName(device->diskName);
    // Only a partition of a disk, or a disk itself: no loop, mapper or md device,
    // whose blocks may belong to something else.
    if (!disk || device->diskName.empty() || !device->backingFile.empty() ||
        (device->isPartition && disk->isPartition))
        return enStickLookup::kNoBlockDevice;
    // The program lists only sd disks (USB mass storage) that are removable or on the USB bus.
    if (device->name.rfind("sd", 0) != 0) return enStickLookup::kNoBlockDevice;
    if (!IsRemovableOrUsbDisk(*device)) return enStickLookup::kNotRemovable;
    if (DisksHoldingTheSystem(devices, mounts).count(device->diskName) != 0)
        return enStickLookup::kSystemDisk;

    // Formatting a volume that another folder still shows would pull it from under that folder.
    size_t mountsOfDevice = 0;
    for (const platform::sMountEntry& other : mounts)
        if (devices.OfMount(other) == device) ++mountsOfDevice;
    if (mountsOfDevice != 1) return enStickLookup::kMountedTwice;

    const bool testDevices = platform::DevDirectory() != "/dev";
    volume.mount = *mount;
    volume.isPartition = device->isPartition;
    volume.deviceNode = platform::DeviceNodePath(device->name);
    volume.diskNode = platform::DeviceNodePath(disk->name);
    if (!platform::NodeIsDevice(volume.deviceNode, device->major, device->minor, testDevices) ||
        !platform::NodeIsDevice(volume.diskNode, disk->major, disk->minor, testDevices))
        return enStickLookup::kWrongNode;
    return enStickLookup::kFound;
}

const char* StickLookupText(enStickLookup result) {
    switch (result) {
        case enStickLookup::kFound:
            return "found";
        case enStickLookup::kTablesUnreadable:
            return "the mount table cannot be read";
        case enStickLookup::kNotMounted:
            return "nothing is mounted there";
        case enStickLookup::kNoBlockDevice:
            return "the volume is not on a disk partition";
        case enStickLookup::kNotRemovable:
            return "the disk is neither removable nor on the USB bus";
        case enStickLookup::kSystemDisk:
            return "the disk holds the running system";
        case enStickLookup::kMountedTwice:
            return "the volume is mounted at another folder too";
        case enStickLookup::kWrongNode:
            return "the device node does not match the mount table";
    }
    return "";
}

std::string VfatOptionsFrom(const platform::sMountEntry& mount) {
    const bool vfat = mount.fsType == "vfat";
    std::string options;
    std::string_view rest = mount.superOptions;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view option = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::string_view key = option.substr(0, option.find('='));
        std::string kept;
        if (key == "uid" || key == "gid") {
            kept = option;
        } else if (!vfat && key == "user_id") {
            kept = "uid" + std::string(option.substr(key.size()));
        } else if (!vfat && key == "group_id") {
            kept = "gid" + std::string(option.substr(key.size()));
        } else if (vfat &&
                   (key == "fmask" || key == "dmask" || key == "umask" || key == "shortname" ||
                    key == "iocharset" || key == "codepage" || key == "utf8" || key == "flush")) {
            kept = option;
        }
        if (kept.empty()) continue;
        if (!options.empty()) options.push_back(',');
        options += kept;
    }
    return options;
}

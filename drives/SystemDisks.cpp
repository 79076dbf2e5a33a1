#include "drives/SystemDisks.h"

#include <string_view>

#include "common/PathParts.h"
#include "platform/BlockDevice.h"

namespace {

bool IsSystemMountPoint(std::string_view path) {
    for (std::string_view exact : {"/", "/boot", "/usr", "/var", "/home"})
        if (path == exact) return true;
    for (std::string_view below : {"/boot/", "/usr/"})
        if (path.substr(0, below.size()) == below) return true;
    return false;
}

// The mount a path lies in: the one whose mount point is the longest leading part of
// the path, the last listed among equals (the one on top).
const platform::sMountEntry* MountHolding(const std::vector<platform::sMountEntry>& mounts,
                                          std::string_view path) {
    const platform::sMountEntry* holder = nullptr;
    size_t holderLength = 0;
    for (const platform::sMountEntry& mount : mounts) {
        const std::string_view point = WithoutTrailingSlash(mount.mountPoint);
        const bool inside = point == "/"
                                ? path.starts_with('/')
                                : path.starts_with(point) &&
                                      (path.size() == point.size() || path[point.size()] == '/');
        if (inside && (!holder || point.size() >= holderLength)) {
            holder = &mount;
            holderLength = point.size();
        }
    }
    return holder;
}

}  // namespace

std::set<std::string> DisksHoldingTheSystem(const cBlockDeviceMap& devices,
                                            const std::vector<platform::sMountEntry>& mounts) {
    std::set<std::string> disks;
    for (const platform::sMountEntry& mount : mounts) {
        if (!IsSystemMountPoint(mount.mountPoint)) continue;
        const sBlockDevice* device = devices.NamedByMount(mount);
        if (!device) continue;
        devices.CollectUnderlyingDisks(device->name, disks);
        // A btrfs may span several devices, and its source names only one of them.
        if (const std::vector<std::string>* members = devices.BtrfsMembers(device->name))
            for (const std::string& member : *members)
                devices.CollectUnderlyingDisks(member, disks);
    }
    for (const platform::sSwapArea& swap : platform::ReadSwapAreas()) {
        const sBlockDevice* device = nullptr;
        uint32_t major = 0, minor = 0;
        if (swap.isFile) {
            if (platform::DeviceNumberOfFile(swap.path, major, minor))
                device = devices.ByNumber(major, minor);
        } else {
            device = devices.ByName(platform::DeviceNameOfNode(swap.path));
        }
        if (device) devices.CollectUnderlyingDisks(device->name, disks);
    }
    // A disk that holds the file behind an attached loop device is in use. A live
    // system runs this way from the stick it booted from: its root is an overlay on an
    // image that a loop device reads from a file on the stick.
    for (const sBlockDevice& loop : devices.Devices()) {
        if (loop.backingFile.empty()) continue;
        const platform::sMountEntry* mount = MountHolding(mounts, loop.backingFile);
        if (!mount) continue;
        if (const sBlockDevice* device = devices.NamedByMount(*mount))
            devices.CollectUnderlyingDisks(device->name, disks);
    }
    return disks;
}

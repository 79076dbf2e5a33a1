#include "platform/VolumeIsOnDisk.h"

#include <vector>

#include "common/PathParts.h"
#include "platform/BlockDevice.h"
#include "platform/DiskDevice.h"
#include "platform/MountTable.h"
#include "platform/Sysfs.h"

namespace platform {
namespace {

// The disk of a resolved block device path: the component after "block", as in
// "devices/.../block/sdb/sdb1" or "devices/.../block/sdb".
std::string DiskOfSysfsPath(std::string_view path) {
    std::string_view rest = path;
    std::string disk;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part == "block") disk = std::string(rest.substr(0, rest.find('/')));
    }
    return disk;
}

}  // namespace

bool VolumeIsOnDisk(const std::string& root, uint32_t diskNumber) {
    std::vector<sMountEntry> entries;
    uint32_t error = 0;
    if (!ReadMountTable(entries, error)) return false;
    const sMountEntry* mount = MountOnTop(entries, root);
    if (!mount) return false;

    std::string device;
    if (mount->major != 0) {
        // A device that is gone has no entry here, even while its mount lingers.
        if (!ResolveSysfsPath(
                "dev/block/" + std::to_string(mount->major) + ":" + std::to_string(mount->minor),
                device))
            return false;
    } else {
        // File systems that report a device number of their own (btrfs) name their
        // device only as the mount's source.
        const std::string name = DeviceNameOfNode(mount->source);
        if (name.empty() || !ResolveSysfsPath("class/block/" + name, device)) return false;
    }
    const std::string disk = DiskOfSysfsPath(device);
    return !disk.empty() && disk == LastComponent(DiskDevicePath(diskNumber));
}

}  // namespace platform

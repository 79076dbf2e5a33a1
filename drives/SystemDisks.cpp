#include "drives/SystemDisks.h"

#include <string_view>

#include "platform/BlockDevice.h"

namespace {

bool IsSystemMountPoint(std::string_view path) {
    for (std::string_view exact : {"/", "/boot", "/usr", "/var", "/home"})
        if (path == exact) return true;
    for (std::string_view below : {"/boot/", "/usr/"})
        if (path.substr(0, below.size()) == below) return true;
    return false;
}

}  // namespace

std::set<std::string> DisksHoldingTheSystem(const cBlockDeviceMap& devices,
                                            const std::vector<platform::sMountEntry>& mounts) {
    std::set<std::string> disks;
    for (const platform::sMountEntry& mount : mounts) {
        if (!IsSystemMountPoint(mount.mountPoint)) continue;
        if (const sBlockDevice* device = devices.OfMount(mount))
            devices.CollectUnderlyingDisks(device->name, disks);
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
    return disks;
}

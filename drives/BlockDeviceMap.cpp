#include "drives/BlockDeviceMap.h"

#include "common/PathParts.h"
#include "platform/BlockDevice.h"
#include "platform/DeviceNumber.h"
#include "platform/Sysfs.h"

namespace {

std::string_view ParentOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// Stacked devices are a few layers deep at most; the bound only guards against a
// malformed tree that loops.
constexpr int kMaxStackDepth = 16;

}  // namespace

void cBlockDeviceMap::Load() {
    m_devices.clear();
    for (const std::string& name : platform::ListSysfsDirectory("class/block")) {
        sBlockDevice device;
        device.name = name;
        if (!platform::ResolveSysfsPath("class/block/" + name, device.sysPath)) continue;
        std::string number;
        if (!platform::ReadSysfsText(device.sysPath + "/dev", number) ||
            !platform::ParseDeviceNumber(number, device.major, device.minor))
            continue;
        device.isPartition = platform::SysfsEntryExists(device.sysPath + "/partition");
        device.diskPath =
            device.isPartition ? std::string(ParentOf(device.sysPath)) : device.sysPath;
        device.diskName = std::string(LastComponent(device.diskPath));
        if (!platform::ReadSysfsText(device.sysPath + "/loop/backing_file", device.backingFile))
            device.backingFile.clear();
        while (!device.backingFile.empty() && device.backingFile.back() == '\n')
            device.backingFile.pop_back();
        m_devices.push_back(std::move(device));
    }
}

const sBlockDevice* cBlockDeviceMap::ByNumber(uint32_t major, uint32_t minor) const {
    for (const sBlockDevice& device : m_devices)
        if (device.major == major && device.minor == minor) return &device;
    return nullptr;
}

const sBlockDevice* cBlockDeviceMap::ByName(std::string_view name) const {
    for (const sBlockDevice& device : m_devices)
        if (device.name == name) return &device;
    return nullptr;
}

const sBlockDevice* cBlockDeviceMap::OfMount(const platform::sMountEntry& mount) const {
    if (mount.major != 0)
        if (const sBlockDevice* device = ByNumber(mount.major, mount.minor)) return device;
    std::string name = platform::DeviceNameOfNode(mount.source);
    return name.empty() ? nullptr : ByName(name);
}

void cBlockDeviceMap::CollectUnderlyingDisks(std::string_view name,
                                             std::set<std::string>& disks) const {
    Collect(name, disks, 0);
}

void cBlockDeviceMap::Collect(std::string_view name, std::set<std::string>& disks,
                              int depth) const {
    const sBlockDevice* device = ByName(name);
    if (!device || depth > kMaxStackDepth) return;
    if (!disks.insert(device->diskName).second) return;
    for (const std::string& lower : platform::ListSysfsDirectory(device->diskPath + "/slaves"))
        Collect(lower, disks, depth + 1);
}

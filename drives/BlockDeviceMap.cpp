/*
 * Reads a snapshot of the system's block devices from sysfs and answers lookups against it. Load
 * fills one record per entry of class/block, holding its device number, whether it is a partition,
 * its disk's name and path, a loop device's backing file and the disk's sequence number, and then
 * records the member devices of each btrfs. The lookups scan that snapshot linearly, so Load must
 * run before any of them. CollectUnderlyingDisks reads each disk's slaves live from sysfs and
 * recurses through stacked devices.
 */
#include "drives/BlockDeviceMap.h"

#include <algorithm>
#include <charconv>

#include "common/PathParts.h"
#include "platform/BlockDevice.h"
#include "platform/DeviceNumber.h"
#include "platform/Sysfs.h"

namespace {

// The path up to its last "/", or empty when it has none: "devices/x/block/sdb/sdb1" gives
// "devices/x/block/sdb", which is the disk's directory.
std::string_view ParentOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The attribute as a number once trailing newlines and blanks are trimmed, or 0 when it is missing
// or not wholly digits: "7\n" gives 7, while "7x" or "" give 0.
uint64_t ReadSequence(const std::string& relPath) {
    std::string text;
    if (!platform::ReadSysfsText(relPath, text)) return 0;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    uint64_t sequence = 0;
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), sequence);
    return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() ? sequence : 0;
}

// Stacked devices are a few layers deep at most; the bound only guards against a
// malformed tree that loops.
constexpr int kMaxStackDepth = 16;

}  // namespace

void cBlockDeviceMap::Load() {
    m_devices.clear();
    m_btrfs.clear();
    for (const std::string& name : platform::ListSysfsDirectory("class/block")) {
        sBlockDevice device;
        device.name = name;
        // An entry whose link cannot be resolved or whose dev number does not parse is skipped, so
        // every record holds a valid major and minor.
        if (!platform::ResolveSysfsPath("class/block/" + name, device.sysPath)) continue;
        std::string number;
        if (!platform::ReadSysfsText(device.sysPath + "/dev", number) ||
            !platform::ParseDeviceNumber(number, device.major, device.minor))
            continue;
        // A partition's sysfs directory holds a "partition" attribute and sits inside its disk's
        // directory, so the parent path is the disk's path.
        device.isPartition = platform::SysfsEntryExists(device.sysPath + "/partition");
        device.diskPath =
            device.isPartition ? std::string(ParentOf(device.sysPath)) : device.sysPath;
        device.diskName = std::string(LastComponent(device.diskPath));
        // Only loop devices have this attribute, so for every other device the text is cleared to
        // keep it empty.
        if (!platform::ReadSysfsText(device.sysPath + "/loop/backing_file", device.backingFile))
            device.backingFile.clear();
        while (!device.backingFile.empty() && device.backingFile.back() == '\n')
            device.backingFile.pop_back();
        // The sequence number is read from the disk's path, so a partition carries its disk's
        // number.
        device.diskSequence = ReadSequence(device.diskPath + "/diskseq");
        m_devices.push_back(std::move(device));
    }
    // A btrfs whose devices folder lists nothing is not recorded, so BtrfsMembers never returns an
    // empty list.
    for (const std::string& filesystem : platform::ListSysfsDirectory("fs/btrfs")) {
        std::vector<std::string> members =
            platform::ListSysfsDirectory("fs/btrfs/" + filesystem + "/devices");
        if (!members.empty()) m_btrfs.push_back(std::move(members));
    }
}

// The first record with both numbers; null when none has them.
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

// A btrfs spread over sdb1 and sdc1 lists two members and gives null here; one over sdb1 alone
// gives sdb1.
const sBlockDevice* cBlockDeviceMap::OfMount(const platform::sMountEntry& mount) const {
    if (const sBlockDevice* device = ByNumber(mount.major, mount.minor)) return device;
    if (mount.fsType != "btrfs") return nullptr;
    const std::string name = platform::DeviceNameOfNode(mount.source);
    const std::vector<std::string>* members = name.empty() ? nullptr : BtrfsMembers(name);
    return members && members->size() == 1 ? ByName(name) : nullptr;
}

const sBlockDevice* cBlockDeviceMap::NamedByMount(const platform::sMountEntry& mount) const {
    if (const sBlockDevice* device = ByNumber(mount.major, mount.minor)) return device;
    std::string name = platform::DeviceNameOfNode(mount.source);
    return name.empty() ? nullptr : ByName(name);
}

const std::vector<std::string>* cBlockDeviceMap::BtrfsMembers(std::string_view name) const {
    for (const std::vector<std::string>& members : m_btrfs)
        if (std::find(members.begin(), members.end(), name) != members.end()) return &members;
    return nullptr;
}

void cBlockDeviceMap::CollectUnderlyingDisks(std::string_view name,
                                             std::set<std::string>& disks) const {
    Collect(name, disks, 0);
}

// The depth bound is checked only after the name is found, and depth starts at 0, so at most 18
// levels are visited.
void cBlockDeviceMap::Collect(std::string_view name, std::set<std::string>& disks,
                              int depth) const {
    const sBlockDevice* device = ByName(name);
    if (!device || depth > kMaxStackDepth) return;
    // A disk that is already in the set stops the walk, so a lower device shared by several stacks
    // is visited once and a loop ends early.
    if (!disks.insert(device->diskName).second) return;
    for (const std::string& lower : platform::ListSysfsDirectory(device->diskPath + "/slaves"))
        Collect(lower, disks, depth + 1);
}

#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MountTable.h"

// One block device as sysfs shows it.
struct sBlockDevice {
    std::string name;  // "sdb1"
    uint32_t major = 0;
    uint32_t minor = 0;
    std::string sysPath;  // resolved, relative to the sysfs root: "devices/.../block/sdb/sdb1"
    bool isPartition = false;
    std::string diskName;       // the disk it belongs to ("sdb"); its own name for a whole disk
    std::string diskPath;       // the disk's resolved sysfs path
    std::string backingFile;    // a loop device's file, as the kernel names it; empty otherwise
    uint64_t diskSequence = 0;  // the disk's sequence number (sysfs diskseq); 0 when none
};

// The system's block devices, read once from sysfs (class/block), so that one search
// sees one consistent picture.
class cBlockDeviceMap {
public:
    void Load();

    const sBlockDevice* ByNumber(uint32_t major, uint32_t minor) const;
    const sBlockDevice* ByName(std::string_view name) const;
    // The device a mounted file system lives on, for deciding whether it may be
    // written: by its device number; a btrfs, which gives each mount a device number
    // of its own, by its source, and only when sysfs shows that one device as the
    // whole btrfs. Never by the source of anything else: any user can mount a FUSE
    // file system that calls itself /dev/sdb1.
    const sBlockDevice* OfMount(const platform::sMountEntry& mount) const;
    // The device a mount names in any way, by number or else by its source: for
    // finding the disks that hold the system, where naming one too many only hides it.
    const sBlockDevice* NamedByMount(const platform::sMountEntry& mount) const;
    // The devices of the btrfs that the device belongs to, as sysfs lists them; null
    // when it belongs to none.
    const std::vector<std::string>* BtrfsMembers(std::string_view name) const;
    const std::vector<sBlockDevice>& Devices() const { return m_devices; }

    // The disks that a device lives on in the end, through device-mapper, md and
    // other stacked devices; the device's own disk included.
    void CollectUnderlyingDisks(std::string_view name, std::set<std::string>& disks) const;

private:
    void Collect(std::string_view name, std::set<std::string>& disks, int depth) const;

    std::vector<sBlockDevice> m_devices;
    std::vector<std::vector<std::string>> m_btrfs;  // the member devices of each btrfs
};

#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/StringTypes.h"
#include "drives/BlockDeviceMap.h"
#include "platform/BlockDevice.h"
#include "platform/MountTable.h"

// The one answer to "may the program write this volume?", given by the drive list,
// by the write job before it writes and by every helper before it touches a disk.

enum class enVolumeVerdict {
    kWritable,
    kNotMounted,      // nothing is mounted there, or the mount table cannot be read
    kFolderOfVolume,  // a folder inside a volume is mounted there (a bind mount)
    kNoDisk,          // not on a disk partition or a disk (tmpfs, network, FUSE, loop, mapper)
    kNotSdDisk,       // on a disk that no sd name, and so no disk number, names
    kNotRemovable,    // the disk is neither removable nor on the USB bus
    kSystemDisk,      // the disk holds the running system
    kMountedTwice,    // the volume is mounted at another place as well
};

// A volume that passed: what is mounted where, and on which disk.
struct sWritableVolume {
    cStringObj rootPath;  // the mount point with a trailing "/"
    platform::sMountEntry mount;
    sBlockDevice device;      // the partition that is mounted, or the whole disk
    sBlockDevice disk;        // the disk it is on
    int32_t diskNumber = -1;  // from the disk's name: sda 0, sdb 1, ...

    // The disk by number and sequence number, as the helpers are told it.
    platform::sDeviceId DiskId() const;
    // The mounted partition (or whole disk) by number and its disk's sequence number.
    platform::sDeviceId DeviceId() const;
};

// One look at the system: the mount table, the block devices and the disks that hold
// the running system, read together so that every verdict of one search agrees.
class cVolumeSurvey {
public:
    // Reads the tables; false when the mount table cannot be read.
    bool Load();

    // Whether the volume of this mount may be written; volume receives it when it may.
    enVolumeVerdict Judge(const platform::sMountEntry& mount, sWritableVolume& volume) const;
    // The same for the mount on top at root (an absolute path, trailing "/" or not).
    enVolumeVerdict JudgeRoot(std::string_view root, sWritableVolume& volume) const;
    // Every volume that may be written, in ascending root-path order.
    cVector<sWritableVolume> WritableVolumes() const;

private:
    std::vector<platform::sMountEntry> m_mounts;
    cBlockDeviceMap m_devices;
    std::set<std::string> m_systemDisks;
};

// What a verdict means, for the helpers' messages.
const char* VolumeVerdictText(enVolumeVerdict verdict);

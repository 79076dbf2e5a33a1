#pragma once
#include <string>

#include "drives/WritableVolume.h"
#include "platform/BlockDevice.h"

// The volume mounted at a stick's root as a helper finds it for itself: it takes
// nothing from its caller but the root and the disk the caller means, and checks both
// against the mount table and sysfs with the same test the drive list applies.
struct sStickVolume {
    sWritableVolume volume;
    std::string deviceNode;  // DevDirectory()/sdb1, or DevDirectory()/sdb for a whole disk
    std::string diskNode;    // DevDirectory()/sdb

    bool IsPartition() const { return volume.device.isPartition; }
};

struct sStickLookup {
    bool found = false;
    enVolumeVerdict verdict = enVolumeVerdict::kNotMounted;  // when not found and not otherDisk
    bool otherDisk = false;  // a volume the program may write, but not on the named disk

    // Why the lookup failed, for the helpers' messages.
    std::string Text() const;
};

// Finds the volume at root (an absolute path, with or without its trailing "/").
// Found only when the program may write it (cVolumeSurvey) and it lies on disk: the
// disk's number and, where the kernel gives disks one, its sequence number.
sStickLookup FindStickVolume(const std::string& root, const platform::sDeviceId& disk,
                             sStickVolume& stick);

// The options a vfat volume that replaces mount's file system gets, so that the same
// user owns it afterwards: uid and gid (from the vfat, or from a FUSE volume's
// user_id and group_id), and from a vfat volume its masks and name handling too.
std::string VfatOptionsFrom(const platform::sMountEntry& mount);

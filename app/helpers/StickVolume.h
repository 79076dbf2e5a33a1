#pragma once
#include <string>

#include "platform/MountTable.h"

// The volume mounted at a stick's root, as the formatting and boot-loader helpers
// find it: the one mount on top at that folder, its block device and that device's
// disk, both under DevDirectory().
struct sStickVolume {
    platform::sMountEntry mount;
    std::string
        deviceNode;  // DevDirectory()/sdb1, or DevDirectory()/sdb for a disk without partitions
    std::string diskNode;  // DevDirectory()/sdb
    bool isPartition = false;
};

enum class enStickLookup {
    kFound,
    kTablesUnreadable,  // the mount table cannot be read
    kNotMounted,        // nothing is mounted at the root
    kNoBlockDevice,     // what is mounted there lives on no disk (tmpfs, a network share)
    kNotRemovable,      // the disk is neither removable nor on the USB bus
    kSystemDisk,        // the disk holds the running system
    kMountedTwice,      // the device is mounted at another folder as well
    kWrongNode,         // the device node is missing or not the device the tables name
};

// Finds the volume at root (an absolute path, with or without its trailing "/").
enStickLookup FindStickVolume(const std::string& root, sStickVolume& volume);

// What the lookup's refusal means, for the helpers' messages.
const char* StickLookupText(enStickLookup result);

// The options a vfat volume that replaces mount's file system gets, so that the same
// user owns it afterwards: uid and gid (from the vfat, or from a FUSE volume's
// user_id and group_id), and from a vfat volume its masks and name handling too.
std::string VfatOptionsFrom(const platform::sMountEntry& mount);

#pragma once
#include <cstdint>

#include "common/StringTypes.h"

// One drive that can become a bootable stick: a mounted file system on a removable
// or USB disk. Copied whole into the list and into the write job.
struct CRemovableDrive {
    int32_t diskNumber = -1;  // the disk's number from its name: sda 0, sdb 1, ... sdaa 26
    cStringObj rootPath;      // the mount point with a trailing "/"
    cStringObj vendorId;      // as the device reports it, trailing blanks kept; may be empty
    cStringObj productId;     // likewise
    int64_t size = 0;         // length in bytes of the partition that is mounted

    bool operator==(const CRemovableDrive&) const = default;
};

#pragma once
#include "common/StringTypes.h"
#include "drives/BlockDeviceMap.h"
#include "drives/RemovableDrive.h"

// A mounted file system that may become a drive: on a removable or USB disk that
// does not hold the running system.
struct sRemovableVolume {
    cStringObj rootPath;  // mount point with a trailing "/"
    sBlockDevice device;  // the partition (or whole disk) that is mounted
};

// Empties the list, then appends one record per mounted removable volume that the
// probe accepts, in ascending root-path order.
void EnumerateRemovableDrives(cVector<CRemovableDrive>& list);

// The volumes the enumeration probes, in the order it probes them.
cVector<sRemovableVolume> FindRemovableVolumes();

// Appends the volume's record and returns true, or returns false and appends
// nothing when the volume cannot be opened for reading and writing, keeps
// reporting no medium, or is not on an sd disk that a number can name.
bool ProbeRemovableDrive(const sRemovableVolume& volume, cVector<CRemovableDrive>& list);

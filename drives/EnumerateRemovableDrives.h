#pragma once
#include "common/StringTypes.h"
#include "drives/RemovableDrive.h"
#include "drives/WritableVolume.h"

// Empties the list, then appends one record per mounted volume that the program may
// write (cVolumeSurvey) and the probe accepts, in ascending root-path order. Needs no
// rights beyond reading the mount table and sysfs.
void EnumerateRemovableDrives(cVector<CRemovableDrive>& list);

// Appends the volume's record and returns true, or returns false and appends
// nothing when the volume keeps reporting no medium (a card reader without its card)
// or its length cannot be read. The length and the medium come from sysfs; the
// device itself is not opened, so a user who may not open it still sees the drive.
bool ProbeRemovableDrive(const sWritableVolume& volume, cVector<CRemovableDrive>& list);

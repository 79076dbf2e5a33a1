#pragma once
#include "common/StringTypes.h"
#include "drives/WritableVolume.h"

// The disk of the volume mounted at rootPath, named for a helper (its device number
// and sequence number, "8:16:42"), when the program may write that volume by the drive
// list's own test; verdict tells why not otherwise (the stick has gone, something else
// is mounted there). The helper checks the same again for itself.
bool StickDiskArgument(const cStringObj& rootPath, cStringObj& argument, enVolumeVerdict& verdict);

#pragma once
#include <cstdint>
#include <string>

namespace platform {

// The file-system name of the volume mounted at root (with or without a trailing
// "/"), named as the drive-preparation stage knows them: vfat "FAT32", exfat
// "exFAT", ntfs, ntfs3 and fuseblk "NTFS", any other its own type name. A root that
// is not a mount point, or an unreadable mount table, gives an error.
uint32_t VolumeFileSystemName(const std::string& root, std::string& name);

}  // namespace platform

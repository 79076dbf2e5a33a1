/*
 * Reports the file-system name of the volume mounted at a root: the topmost mount there is found
 * in the mount table, and its kernel type is mapped to a display name.
 */
#include "platform/VolumeFileSystem.h"

#include <vector>

#include "common/Win32Error.h"
#include "platform/MountTable.h"

namespace platform {
namespace {

std::string DisplayName(const std::string& type) {
    if (type == "vfat") return "FAT32";
    if (type == "msdos") return "FAT";
    if (type == "exfat") return "exFAT";
    // Any fuseblk mount is reported as NTFS.
    if (type == "ntfs" || type == "ntfs3" || type == "fuseblk") return "NTFS";
    return type;
}

}  // namespace

uint32_t VolumeFileSystemName(const std::string& root, std::string& name) {
    std::vector<sMountEntry> entries;
    uint32_t error = 0;
    if (!ReadMountTable(entries, error)) return error;
    const sMountEntry* mount = MountOnTop(entries, root);
    if (!mount) return win32::kNotReady;
    name = DisplayName(mount->fsType);
    return 0;
}

}  // namespace platform

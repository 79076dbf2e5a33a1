// quovane-format ROOT: formats the stick volume mounted at ROOT as FAT32 and mounts
// it back at ROOT.
//
// Exit codes: 0 formatted and mounted back; 4 the volume is not on a disk partition
// that mkfs.fat can format (nothing changed, or mkfs.fat failed and the volume is
// mounted back); 1 refused or failed before anything changed (wrong arguments, a
// system disk, a busy volume); 5 the volume could not be mounted back, and ROOT has
// been locked against writes (a read-only empty mount) so that nothing meant for the
// stick lands on the disk that holds the folder.
#include <cstdio>
#include <string>

#include "app/helpers/JobOwner.h"
#include "app/helpers/RunTool.h"
#include "app/helpers/StickVolume.h"
#include "platform/MountCalls.h"

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitNoPartition = 4;
constexpr int kExitNotMountedBack = 5;

int Fail(int code, const std::string& what) {
    std::fprintf(stderr, "quovane-format: %s\n", what.c_str());
    return code;
}

// Puts a file system back at root: the new FAT32 one, or after a failed mkfs
// whatever is on the device now. If nothing mounts, root is locked.
bool MountBack(const sStickVolume& volume, const std::string& root, bool formatted) {
    const std::string vfatOptions = WithJobOwner(VfatOptionsFrom(volume.mount));
    if (platform::MountDevice(volume.deviceNode, root, "vfat", vfatOptions) == 0) return true;
    if (!formatted && volume.mount.fsType != "vfat" &&
        platform::MountDevice(volume.deviceNode, root, volume.mount.fsType, std::string()) == 0)
        return true;
    const bool locked = platform::LockFolder(root);
    std::fprintf(stderr, "quovane-format: %s could not be mounted back; %s\n",
                 volume.deviceNode.c_str(),
                 locked ? "the folder is now a read-only empty mount"
                        : "the folder's permissions were removed");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail(kExitRefused, "usage: quovane-format ROOT");
    const std::string root = argv[1];

    sStickVolume volume;
    const enStickLookup found = FindStickVolume(root, volume);
    switch (found) {
        case enStickLookup::kFound:
            break;
        case enStickLookup::kNotMounted:
        case enStickLookup::kNoBlockDevice:
            return Fail(kExitNoPartition, root + ": " + StickLookupText(found));
        default:
            return Fail(kExitRefused, root + ": " + StickLookupText(found));
    }

    if (platform::UnmountFolder(root) != 0)
        return Fail(kExitRefused, root + ": the volume cannot be unmounted");

    uint32_t exitCode = 0;
    const bool formatted = RunTool(ToolProgram("QUOVANE_MKFS", "mkfs.fat"),
                                   {"-F", "32", volume.deviceNode}, exitCode) &&
                           exitCode == 0;
    if (!MountBack(volume, root, formatted)) return kExitNotMountedBack;
    if (!formatted) return Fail(kExitNoPartition, volume.deviceNode + ": mkfs.fat failed");
    return 0;
}

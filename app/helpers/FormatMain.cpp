// quovane-format ROOT DISK: formats the stick volume mounted at ROOT as FAT32 and
// mounts it back at ROOT. DISK names the disk the caller means by its device number
// and, where the kernel gives one, its sequence number ("8:16" or "8:16:42"); the
// helper refuses a volume that is not on that disk now, or that the drive list would
// not show.
//
// Exit codes: 0 formatted and mounted back; 4 the volume is not on a disk partition
// that mkfs.fat can format (nothing changed, or mkfs.fat failed and the volume is
// mounted back); 1 refused or failed before anything changed (wrong arguments, a
// system disk, another disk, a busy volume); 5 the volume could not be mounted back,
// and ROOT has been locked against writes (a read-only empty mount) so that nothing
// meant for the stick lands on the disk that holds the folder.
#include <cstdio>
#include <string>

#include "app/helpers/HelperStart.h"
#include "app/helpers/JobOwner.h"
#include "app/helpers/RunTool.h"
#include "app/helpers/StickVolume.h"
#include "platform/BlockDevice.h"
#include "platform/MountCalls.h"
#include "platform/ProcessSignals.h"

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitNoPartition = 4;
constexpr int kExitNotMountedBack = 5;

int Fail(int code, const std::string& what) {
    std::fprintf(stderr, "quovane-format: %s\n", what.c_str());
    return code;
}

int Locked(const std::string& root, const platform::cFd& folder, const std::string& why) {
    const bool locked = folder && platform::LockFolder(folder);
    std::fprintf(
        stderr, "quovane-format: %s: %s; %s\n", root.c_str(), why.c_str(),
        locked ? "the folder is now a read-only empty mount" : "the folder could not be locked");
    return kExitNotMountedBack;
}

// Puts a file system back on the folder: the new FAT32 one, or after a failed mkfs
// whatever is on the device now.
bool MountBack(const sStickVolume& stick, const platform::cFd& folder, bool formatted) {
    const platform::sMountEntry& mount = stick.volume.mount;
    const std::string vfatOptions = WithJobOwner(VfatOptionsFrom(mount));
    if (platform::MountDevice(stick.deviceNode, folder, "vfat", vfatOptions) == 0) return true;
    return !formatted && mount.fsType != "vfat" &&
           platform::MountDevice(stick.deviceNode, folder, mount.fsType, std::string()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    StartHelper();
    platform::sDeviceId disk;
    if (argc != 3 || !platform::ParseDeviceId(argv[2], disk))
        return Fail(kExitRefused, "usage: quovane-format ROOT MAJOR:MINOR[:DISKSEQ]");
    const std::string root = argv[1];

    sStickVolume stick;
    const sStickLookup found = FindStickVolume(root, disk, stick);
    if (!found.found) {
        const bool noPartition =
            !found.otherDisk && (found.verdict == enVolumeVerdict::kNotMounted ||
                                 found.verdict == enVolumeVerdict::kNoDisk);
        return Fail(noPartition ? kExitNoPartition : kExitRefused, root + ": " + found.Text());
    }
    uint32_t error = 0;
    if (!platform::OpenBlockDevice(stick.deviceNode, stick.volume.DeviceId(), false, error))
        return Fail(kExitRefused, stick.deviceNode + ": not the device the mount table names");

    // From the unmount until the volume is back, no signal may end the helper: the
    // folder would be left empty, and files meant for the stick would land on the disk
    // that holds it.
    const platform::cStopSignalsHeld held;
    if (platform::UnmountFolder(root) != 0)
        return Fail(kExitRefused, root + ": the volume cannot be unmounted");
    const platform::cFd folder = platform::OpenFolder(root, error);
    if (!folder) return Locked(root, folder, "the folder cannot be opened");
    // The device may have gone while it was being unmounted; another disk may have its
    // name and number now, but not its sequence number.
    const platform::cFd device =
        platform::OpenBlockDevice(stick.deviceNode, stick.volume.DeviceId(), false, error);
    if (!device) return Locked(root, folder, stick.deviceNode + " is gone");

    // mkfs.fat opens the device it was checked to be, not what the node's path leads to
    // by then.
    uint32_t exitCode = 0;
    const bool formatted = RunTool(ToolProgram("QUOVANE_MKFS", "/sbin/mkfs.fat"),
                                   {"-F", "32", HandedOverPath(device)}, device, exitCode) &&
                           exitCode == 0;
    if (!MountBack(stick, folder, formatted))
        return Locked(root, folder, stick.deviceNode + " could not be mounted back");
    if (!formatted) return Fail(kExitNoPartition, stick.deviceNode + ": mkfs.fat failed");
    return 0;
}

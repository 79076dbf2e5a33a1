// quovane-syslinux -ma ROOT DISK: makes the stick volume mounted at ROOT bootable with
// syslinux: the boot loader goes into the volume (extlinux, through the mounted file
// system) and syslinux's master boot record code into the first 440 bytes of the
// volume's disk. The partition table, the disk signature and every other byte of the
// disk stay as they are. DISK names the disk the caller means, as for quovane-format.
//
// Exit codes: 0 installed; 1 refused (wrong arguments, no stick volume at ROOT, a
// system disk, another disk); 2 the boot loader installer failed; 3 the boot code
// could not be written to the disk.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "app/helpers/HelperStart.h"
#include "app/helpers/RunTool.h"
#include "app/helpers/StickVolume.h"
#include "platform/BlockDevice.h"
#include "platform/MountCalls.h"
#include "platform/StickRoot.h"
#include "platform/cFd.h"

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitInstallerFailed = 2;
constexpr int kExitBootCodeFailed = 3;
constexpr size_t kBootCodeSize = 440;  // the part of sector 0 before the disk signature

int Fail(int code, const std::string& what) {
    std::fprintf(stderr, "quovane-syslinux: %s\n", what.c_str());
    return code;
}

// Writes the boot code into the disk's sector 0, which must already hold a
// partition table (the 55 AA signature): a disk without one has no room for it. The
// disk is opened once and checked on the opened descriptor.
bool WriteBootCode(const sStickVolume& stick, std::string& why) {
    const std::string codePath =
        ToolProgram("QUOVANE_SYSLINUX_MBR", "/usr/lib/syslinux/mbr/mbr.bin");
    uint32_t error = 0;
    platform::cFd code = platform::OpenFile(codePath, platform::enOpenMode::kRead, error);
    uint64_t codeSize = 0;
    if (!code || !platform::FileSizeOf(code, codeSize) || codeSize == 0 ||
        codeSize > kBootCodeSize) {
        why = codePath + ": no boot code of at most 440 bytes";
        return false;
    }
    std::vector<std::byte> bootCode(static_cast<size_t>(codeSize));
    if (platform::ReadAt(code, 0, bootCode, error) != bootCode.size()) {
        why = codePath + ": cannot be read";
        return false;
    }

    const std::string& diskNode = stick.diskNode;
    platform::cFd disk = platform::OpenBlockDevice(diskNode, stick.volume.DiskId(), true, error);
    std::vector<std::byte> sector(512);
    if (!disk || platform::ReadAt(disk, 0, sector, error) != sector.size()) {
        why = diskNode + ": sector 0 cannot be read";
        return false;
    }
    if (sector[510] != std::byte{0x55} || sector[511] != std::byte{0xAA}) {
        why = diskNode + ": no partition table";
        return false;
    }
    if (platform::WriteAt(disk, 0, bootCode, error) != bootCode.size() ||
        !platform::Flush(disk, error)) {
        why = diskNode + ": the boot code cannot be written";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    StartHelper();
    platform::sDeviceId disk;
    if (argc != 4 || std::string(argv[1]) != "-ma" || !platform::ParseDeviceId(argv[3], disk))
        return Fail(kExitRefused, "usage: quovane-syslinux -ma ROOT MAJOR:MINOR[:DISKSEQ]");
    const std::string root = argv[2];

    sStickVolume stick;
    if (const sStickLookup found = FindStickVolume(root, disk, stick); !found.found)
        return Fail(kExitRefused, root + ": " + found.Text());

    // The installer works in the folder opened here and found to be the volume's, not
    // in whatever the path leads to by the time it looks.
    platform::cStickRoot stickRoot;
    if (stickRoot.Open(root, stick.volume.mount.major, stick.volume.mount.minor) != 0)
        return Fail(kExitRefused, root + ": the folder is not the volume's");

    // What the job wrote must be on the stick before the installer maps its files.
    platform::FlushFileSystemOf(root);
    uint32_t exitCode = 0;
    if (!RunTool(ToolProgram("QUOVANE_SYSLINUX_INSTALLER", "/usr/bin/extlinux"),
                 {"--install", HandedOverPath(stickRoot.Fd())}, stickRoot.Fd(), exitCode) ||
        exitCode != 0)
        return Fail(kExitInstallerFailed, root + ": the boot loader installer failed");

    // A volume that fills its whole disk starts with its own boot sector: the master
    // boot record code would overwrite the file system's parameters there.
    if (!stick.IsPartition()) return 0;
    std::string why;
    if (!WriteBootCode(stick, why)) return Fail(kExitBootCodeFailed, why);
    return 0;
}

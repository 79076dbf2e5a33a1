// Every helper refuses, before it writes anything, a volume that the drive list would
// not show or a disk other than the one its caller named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tests/helpers/HelperFixture.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/writer/DiskFixture.h"

namespace {

// Every device of the made-up system with its bytes.
std::string DeviceFolder(const std::string& dev) {
    // Builds one string of each node's file name and its whole content, so comparing two snapshots
    // shows a write to any device node as well as a node added or removed.
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(dev))
        all += entry.path().filename().string() + "=" + ReadText(entry.path()) + "\n";
    return all;
}

// One way of leaving at the root something a helper must refuse; what labels the failure messages.
struct sVolumeCase {
    const char* what;
    // Mounts something at root in the made-up system; returns the DISK argument.
    std::function<std::string(cHelperSystem&, const std::string& root)> build;
};

// Each case mounts, at the root, either a volume that is not the stick's partition mounted once,
// or the stick with a DISK argument that does not match its disk.
const sVolumeCase kVolumes[] = {
    {"a folder of the stick, bind-mounted",
     [](cHelperSystem& s, const std::string& root) {
         // The partition's own device number and source, but only the folder /photos of it is
         // mounted at the root, so the root is not the volume's top.
         s.mounts.Mount(root, s.AddDevice("sdb", 1), "vfat", "/dev/sdb1", "/photos");
         return s.DiskArgument("sdb");
     }},
    {"a FUSE file system claiming to be the stick's partition",
     [](cHelperSystem& s, const std::string& root) {
         s.AddDevice("sdb", 1);
         // The source text names sdb1 while the device number 0:77 belongs to no disk, so a helper
         // that went by the source would pick the wrong volume.
         s.mounts.Mount(root, "0:77", "fuse.sshfs", "/dev/sdb1");
         return s.DiskArgument("sdb");
     }},
    {"the stick's volume mounted at another folder too",
     [](cHelperSystem& s, const std::string& root) {
         s.mounts.Mount(root, s.AddDevice("sdb", 1));
         // The same partition also mounted at a second folder, so formatting it would pull it from
         // under another mount.
         s.mounts.Mount("/mnt/other", s.AddDevice("sdb", 1));
         return s.DiskArgument("sdb");
     }},
    {"a btrfs whose source names a device node outside /dev",
     [](cHelperSystem& s, const std::string& root) {
         s.AddDevice("sdb", 1);
         s.mounts.AddBtrfs({"sdb1"});
         // The source is the scratch node of sdb1 rather than a path under /dev, so the name alone
         // must not make this btrfs the stick's partition.
         s.mounts.Mount(root, "0:78", "btrfs", s.dir / "dev/sdb1");
         return s.DiskArgument("sdb");
     }},
    {"the stick, but the caller named another disk's number",
     [](cHelperSystem& s, const std::string& root) {
         s.mounts.Mount(root, s.AddDevice("sdb", 1));
         s.AddDevice("sdc", 1);
         // sdc is given a disk image too, so it exists as a disk that could be written; the
         // refusal has to come from sdc not being the disk of the volume at the root.
         MakeMbrDisk(s.dir / "dev/sdc", 0x00, 0x00);
         return s.DiskArgument("sdc");
     }},
    {"the stick, but its disk came back with another sequence number",
     [](cHelperSystem& s, const std::string& root) {
         s.mounts.Mount(root, s.AddDevice("sdb", 1));
         s.SetDiskSequence("sdb", 7);
         // sysfs now gives the disk sequence number 7, while the argument carries 6, as if the
         // caller saw an earlier plug-in of a disk with the same device number.
         return s.mounts.AddDevice("sdb", 0) + ":6";
     }},
};

// One helper with the way to build its command line and the exit codes that count as a refusal.
struct sHelperCase {
    const char* name;
    std::function<std::vector<std::string>(const std::string& root, const std::string& disk)>
        arguments;
    // How it exits when it refuses: quovane-format says 4 for a volume on no partition
    // it could format, and 1 for every other refusal.
    std::vector<int> refusals;
};

const sHelperCase kHelpers[] = {
    {"quovane-format",
     [](const std::string& r, const std::string& d) {
         return std::vector{r, d};
     },
     {1, 4}},
    {"quovane-syslinux",
     [](const std::string& r, const std::string& d) {
         return std::vector<std::string>{"-ma", r, d};
     },
     {1}},
    {"quovane-activate",
     [](const std::string& r, const std::string& d) {
         return std::vector{r, d};
     },
     {1}},
};

// Each of the six volumes is run against each of the three helpers, eighteen runs, each with a
// fresh cHelperSystem so no mount, node or log carries over between runs.
TEST(Helpers, RefuseVolumesTheListWouldNotShow) {
    for (const sVolumeCase& volume : kVolumes) {
        for (const sHelperCase& helper : kHelpers) {
            cHelperSystem system;
            const std::string log = system.dir / "tools.log";
            cEnvOverride mkfs{"QUOVANE_MKFS", system.MakeScript("mkfs", log, 0)};
            cEnvOverride installer{"QUOVANE_SYSLINUX_INSTALLER",
                                   system.MakeScript("extlinux", log, 0)};
            // Boot code the syslinux helper could write into the disk if it got past its checks;
            // the snapshot then shows whether it did.
            WriteText(system.dir / "mbr.bin", PatternBytes(440));
            cEnvOverride mbr{"QUOVANE_SYSLINUX_MBR", system.dir / "mbr.bin"};
            const std::string root = system.Made("stick");
            WriteText(root + "/kept", "stick data");
            const std::string disk = volume.build(system, root);
            MakeMbrDisk(system.dir / "dev/sdb", 0x00, 0x00);
            WriteText(system.dir / "dev/sdb1", "partition");
            const std::string before = DeviceFolder(system.dir / "dev");

            const int exitCode =
                cHelperSystem::RunHelper(helper.name, helper.arguments(root, disk));
            const std::string what = std::string(helper.name) + ": " + volume.what;
            EXPECT_NE(std::find(helper.refusals.begin(), helper.refusals.end(), exitCode),
                      helper.refusals.end())
                << what << ": exit " << exitCode;
            EXPECT_FALSE(std::filesystem::exists(log)) << what << ": a tool ran";
            EXPECT_TRUE(DeviceFolder(system.dir / "dev") == before) << what << ": a disk written";
            EXPECT_EQ(ReadText(root + "/kept"), "stick data") << what;
        }
    }
}

}  // namespace

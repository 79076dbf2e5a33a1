/*
 * Checks FindStickVolume and VfatOptionsFrom against a made-up mount table and sysfs. One setup
 * mounts a volume of each kind: a partition, a whole disk, a partition on the disk holding /boot,
 * one partition mounted twice, a tmpfs, a loop disk, a disk with a sequence number and a fixed
 * SATA disk. Each root and DISK pair is then checked for whether a stick volume is found, whether
 * the mismatch is reported as another disk, and otherwise for the verdict given. Later steps check
 * the device and disk nodes for a partition and for a whole disk, and which options of the old
 * mount carry over to the formatted vfat volume.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/helpers/StickVolume.h"
#include "tests/helpers/HelperFixture.h"

namespace {

TEST(StickVolume, FindsOnlyAStickPartitionOrDiskMountedOnceOnTheNamedDisk) {
    cHelperSystem system;
    const std::string dev = system.dir / "dev";
    system.mounts.Mount("/media/part", system.AddDevice("sdb", 1));
    system.mounts.Mount("/media/whole", system.AddDevice("sdc", 0));
    // sdd holds /boot, which makes its other partition, mounted at /media/onsystem, a volume on
    // the system disk.
    system.mounts.Mount("/boot", system.AddDevice("sdd", 1), "ext4");
    system.mounts.Mount("/media/onsystem", system.AddDevice("sdd", 2));
    system.mounts.Mount("/media/twice", system.AddDevice("sde", 1));
    system.mounts.Mount("/mnt/other", system.AddDevice("sde", 1));
    // A tmpfs with device number 0:55 and source none lies on no disk, whatever DISK is named.
    system.mounts.Mount("/media/ram", "0:55", "tmpfs", "none");
    system.mounts.Mount("/media/loop", system.AddDevice("loop0", 0));
    system.mounts.Mount("/media/sequenced", system.AddDevice("sdf", 1));
    // sdf now has sequence number 42, so its DISK argument ends in :42 and any other sequence
    // number or none at all names another disk.
    system.SetDiskSequence("sdf", 42);
    // A fixed disk on a SATA port, sdg, with its partition sdg1 mounted.
    namespace fs = std::filesystem;
    const fs::path sys = system.dir / "sys";
    // A disk under an ATA host in the devices tree, with removable set to 0, to get the
    // kNotRemovable verdict.
    const std::string sata =
        "devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sdg";
    fs::create_directories(sys / sata / "sdg1");
    WriteText((sys / sata / "dev").string(), "8:96\n");
    WriteText((sys / sata / "removable").string(), "0\n");
    WriteText((sys / sata / "sdg1/dev").string(), "8:97\n");
    WriteText((sys / sata / "sdg1/partition").string(), "1\n");
    // class/block entries are links into the devices tree, as in sysfs, so a lookup by name
    // reaches the same dev, removable and partition files.
    fs::create_directory_symlink("../../" + sata, sys / "class/block/sdg");
    fs::create_directory_symlink("../../" + sata + "/sdg1", sys / "class/block/sdg1");
    // Only the device number 8:97 ties this mount to sdg1.
    system.mounts.Mount("/media/fixed", "8:97");

    // verdict is read only where neither found nor otherDisk is set; otherDisk marks a volume that
    // is a stick's but on a disk other than the one named.
    struct sCase {
        const char* root;
        std::string disk;
        bool found;
        enVolumeVerdict verdict;
        bool otherDisk;
    };
    const std::string sdb = system.DiskArgument("sdb");
    // A trailing slash on the root still finds /media/part, while the relative media/part is
    // reported as not mounted.
    const sCase cases[] = {
        {"/media/part/", sdb, true, enVolumeVerdict::kWritable, false},
        {"/media/whole", system.DiskArgument("sdc"), true, enVolumeVerdict::kWritable, false},
        {"/media/sequenced", system.DiskArgument("sdf"), true, enVolumeVerdict::kWritable, false},
        {"/media/part/", system.DiskArgument("sdc"), false, enVolumeVerdict::kWritable, true},
        // The disk's number alone no longer names it once the kernel gave it a sequence
        // number: a stick plugged in since may have the same number.
        {"/media/sequenced", system.mounts.AddDevice("sdf", 0), false, enVolumeVerdict::kWritable,
         true},
        {"/media/sequenced", system.mounts.AddDevice("sdf", 0) + ":41", false,
         enVolumeVerdict::kWritable, true},
        {"/media/none", sdb, false, enVolumeVerdict::kNotMounted, false},
        {"media/part", sdb, false, enVolumeVerdict::kNotMounted, false},
        {"/media/onsystem", system.DiskArgument("sdd"), false, enVolumeVerdict::kSystemDisk, false},
        {"/media/twice", system.DiskArgument("sde"), false, enVolumeVerdict::kMountedTwice, false},
        {"/media/ram", sdb, false, enVolumeVerdict::kNoDisk, false},
        // A disk of another name (here a loop device's) is none that a disk number names.
        {"/media/loop", sdb, false, enVolumeVerdict::kNotSdDisk, false},
        {"/media/fixed", "8:96", false, enVolumeVerdict::kNotRemovable, false},
    };
    for (const sCase& c : cases) {
        platform::sDeviceId disk;
        // DISK arguments come in both forms, MAJ:MIN and MAJ:MIN:SEQ, and each must parse.
        ASSERT_TRUE(platform::ParseDeviceId(c.disk, disk)) << c.disk;
        sStickVolume stick;
        const sStickLookup lookup = FindStickVolume(c.root, disk, stick);
        EXPECT_EQ(lookup.found, c.found) << c.root << " " << c.disk;
        EXPECT_EQ(lookup.otherDisk, c.otherDisk) << c.root << " " << c.disk;
        if (!c.found && !c.otherDisk) {
            EXPECT_EQ(lookup.verdict, c.verdict) << c.root;
        }
    }

    // For a partition, deviceNode and diskNode differ: sdb1 is the volume, sdb its disk.
    platform::sDeviceId disk;
    ASSERT_TRUE(platform::ParseDeviceId(sdb, disk));
    sStickVolume part;
    ASSERT_TRUE(FindStickVolume("/media/part/", disk, part).found);
    EXPECT_TRUE(part.IsPartition());
    EXPECT_EQ(part.deviceNode, dev + "/sdb1");
    EXPECT_EQ(part.diskNode, dev + "/sdb");
    EXPECT_EQ(part.volume.mount.superOptions, "rw");  // the last field of the mountinfo line
    // For a volume on a whole disk, deviceNode and diskNode are both the disk's node sdc.
    sStickVolume whole;
    ASSERT_TRUE(platform::ParseDeviceId(system.DiskArgument("sdc"), disk));
    ASSERT_TRUE(FindStickVolume("/media/whole", disk, whole).found);
    EXPECT_FALSE(whole.IsPartition());
    EXPECT_EQ(whole.deviceNode, dev + "/sdc");
    EXPECT_EQ(whole.diskNode, dev + "/sdc");
}

// VfatOptionsFrom keeps the owner and vfat settings of the old mount: for vfat it drops rw and
// errors=remount-ro and keeps the rest in order; fuseblk's user_id=1000 and group_id=1001 become
// uid=1000,gid=1001; ntfs3 keeps only uid and gid; ext4 gives nothing.
TEST(StickVolume, TheFormattedVolumeKeepsItsOwner) {
    struct sCase {
        const char* type;
        const char* options;
        const char* expected;
    };
    const sCase cases[] = {
        {"vfat",
         "rw,uid=1000,gid=1000,fmask=0022,dmask=0022,codepage=437,iocharset=ascii,shortname=mixed,"
         "utf8,"
         "errors=remount-ro",
         "uid=1000,gid=1000,fmask=0022,dmask=0022,codepage=437,iocharset=ascii,shortname=mixed,"
         "utf8"},
        {"fuseblk", "rw,user_id=1000,group_id=1001,default_permissions,allow_other,blksize=4096",
         "uid=1000,gid=1001"},
        {"ntfs3", "rw,uid=1000,gid=1000,iocharset=utf8", "uid=1000,gid=1000"},
        {"ext4", "rw,errors=remount-ro", ""},
    };
    for (const sCase& c : cases) {
        // Only fsType and superOptions are set, so the result can depend on these two fields
        // alone.
        platform::sMountEntry mount;
        mount.fsType = c.type;
        mount.superOptions = c.options;
        EXPECT_EQ(VfatOptionsFrom(mount), c.expected) << c.type;
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>

#include "app/helpers/StickVolume.h"
#include "tests/helpers/HelperFixture.h"

namespace {

TEST(StickVolume, FindsOnlyAStickPartitionOrDiskMountedOnce) {
    cHelperSystem system;
    const std::string dev = system.dir / "dev";
    system.mounts.Mount("/media/part", system.AddDevice("sdb", 1));
    system.mounts.Mount("/media/whole", system.AddDevice("sdc", 0));
    system.mounts.Mount("/boot", system.AddDevice("sdd", 1), "ext4");
    system.mounts.Mount("/media/onsystem", system.AddDevice("sdd", 2));
    system.mounts.Mount("/media/twice", system.AddDevice("sde", 1));
    system.mounts.Mount("/mnt/other", system.AddDevice("sde", 1));
    system.mounts.Mount("/media/ram", "0:55", "tmpfs", "none");
    system.mounts.Mount("/media/loop", system.AddDevice("loop0", 0));
    system.mounts.Mount("/media/nonode", system.AddDevice("sdf", 1));
    // A fixed disk on a SATA port, sdg, with its partition sdg1 mounted.
    namespace fs = std::filesystem;
    const fs::path sys = system.dir / "sys";
    const std::string sata =
        "devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sdg";
    fs::create_directories(sys / sata / "sdg1");
    WriteText((sys / sata / "dev").string(), "8:96\n");
    WriteText((sys / sata / "removable").string(), "0\n");
    WriteText((sys / sata / "sdg1/dev").string(), "8:97\n");
    WriteText((sys / sata / "sdg1/partition").string(), "1\n");
    fs::create_directory_symlink("../../" + sata, sys / "class/block/sdg");
    fs::create_directory_symlink("../../" + sata + "/sdg1", sys / "class/block/sdg1");
    system.mounts.Mount("/media/fixed", "8:97");
    for (const char* node :
         {"sdb", "sdb1", "sdc", "sdd", "sdd1", "sdd2", "sde", "sde1", "loop0", "sdg", "sdg1"})
        WriteText(dev + "/" + node, "");

    struct sCase {
        const char* root;
        enStickLookup expected;
    };
    const sCase cases[] = {
        {"/media/part/", enStickLookup::kFound},
        {"/media/whole", enStickLookup::kFound},
        {"/media/none", enStickLookup::kNotMounted},
        {"media/part", enStickLookup::kNotMounted},
        {"/media/onsystem", enStickLookup::kSystemDisk},
        {"/media/twice", enStickLookup::kMountedTwice},
        {"/media/ram", enStickLookup::kNoBlockDevice},
        {"/media/loop", enStickLookup::kNoBlockDevice},
        {"/media/nonode", enStickLookup::kWrongNode},
        {"/media/fixed", enStickLookup::kNotRemovable},
    };
    for (const sCase& c : cases) {
        sStickVolume volume;
        EXPECT_EQ(FindStickVolume(c.root, volume), c.expected) << c.root;
    }

    sStickVolume part;
    ASSERT_EQ(FindStickVolume("/media/part/", part), enStickLookup::kFound);
    EXPECT_TRUE(part.isPartition);
    EXPECT_EQ(part.deviceNode, dev + "/sdb1");
    EXPECT_EQ(part.diskNode, dev + "/sdb");
    EXPECT_EQ(part.mount.superOptions, "rw");  // the last field of the mountinfo line
    sStickVolume whole;
    ASSERT_EQ(FindStickVolume("/media/whole", whole), enStickLookup::kFound);
    EXPECT_FALSE(whole.isPartition);
    EXPECT_EQ(whole.deviceNode, dev + "/sdc");
    EXPECT_EQ(whole.diskNode, dev + "/sdc");
}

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
        platform::sMountEntry mount;
        mount.fsType = c.type;
        mount.superOptions = c.options;
        EXPECT_EQ(VfatOptionsFrom(mount), c.expected) << c.type;
    }
}

}  // namespace

/*
 * Tests VolumeIsOnDisk, which decides whether the volume mounted at a folder lies on a given disk
 * number. It uses a cFakeMounts mount table and sysfs tree built in a scratch folder. Disk numbers
 * follow DiskDevicePath's lettering: sdc is 2, sdd is 3, sde is 4.
 */
#include "platform/VolumeIsOnDisk.h"

#include <gtest/gtest.h>

#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"

namespace {

TEST(VolumeIsOnDisk, FollowsTheMountToItsDisk) {
    cScratchDir dir;
    cEnvOverride dev("QUOVANE_DEV", dir.Path());
    cFakeMounts mounts(dir.Path());
    mounts.Mount("/media/user/STICK", mounts.AddDevice("sdc", 1));
    // A whole disk mounted without partitions is its own disk.
    mounts.Mount("/media/user/WHOLE", mounts.AddDevice("sdd", 0));  // no partition table
    // A device number with no sysfs entry leads to no disk, so the answer is false.
    mounts.Mount("/media/user/PULLED", "8:99");                     // its device has gone
    mounts.Mount("/media/user/COVERED", mounts.AddDevice("sdc", 2));
    // The tmpfs mounted over sdc2 hides it, so only the top mount counts.
    mounts.Mount("/media/user/COVERED", "0:40", "tmpfs", "none");
    mounts.AddDevice("sde", 1);
    // The btrfs device number has no sysfs entry, so the disk is found through the source
    // /dev/sde1.
    mounts.Mount("/media/user/BTRFS", "0:52", "btrfs", "/dev/sde1");  // named by its source only

    struct sCase {
        const char* root;
        uint32_t diskNumber;
        bool onDisk;
    };
    const sCase cases[] = {
        {"/media/user/STICK/", 2, true},    {"/media/user/STICK", 2, true},
        {"/media/user/STICK/", 1, false},   {"/media/user/STICK/", 3, false},
        {"/media/user/WHOLE/", 3, true},    {"/media/user/PULLED/", 2, false},
        {"/media/user/COVERED/", 2, false}, {"/media/user/BTRFS/", 4, true},
        {"/media/user/", 2, false},         {"/media/user/STICK/sub/", 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::VolumeIsOnDisk(c.root, c.diskNumber), c.onDisk)
            << c.root << " disk " << c.diskNumber;

    // With no readable mount table, no volume is on any disk.
    cEnvOverride missing("QUOVANE_MOUNTINFO", dir / "missing");
    EXPECT_FALSE(platform::VolumeIsOnDisk("/media/user/STICK/", 2));
}

}  // namespace

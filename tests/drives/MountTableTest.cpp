/*
 * Checks ParseMountInfo on seven lines. The three broken ones are dropped. The four kept ones
 * yield their fields whatever number of optional fields comes before the " - " separator, and the
 * mount point's octal escapes are decoded.
 */
#include <gtest/gtest.h>

#include "platform/MountTable.h"

namespace {

TEST(ParseMountInfo, ReadsTheFieldsAroundTheOptionalOnes) {
    const char* text =
        "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "90 27 8:17 / /media/user/MY\\040STICK\\134x\\011y rw shared:5 master:2 propagate_from:3 - "
        "vfat /dev/sdb1 rw\n"
        "garbage line\n"
        "91 27 8:x / /bad rw - vfat /dev/sdc1 rw\n"
        "92 27 8:33 / /no-separator rw vfat /dev/sdc1 rw\n"
        "93 27 0:45 / /media/btrfs rw - btrfs /dev/sdd1 rw,subvol=/\n";
    std::vector<platform::sMountEntry> entries = platform::ParseMountInfo(text);
    // Dropped are the line without fields, the one whose minor is not a number, and the one
    // without a separator.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].major, 98u);
    EXPECT_EQ(entries[0].root, "/mnt1");
    EXPECT_EQ(entries[0].mountPoint, "/mnt/parent");
    EXPECT_EQ(entries[0].fsType, "ext3");
    EXPECT_EQ(entries[0].source, "/dev/root");
    EXPECT_EQ(entries[1].mountPoint, "/");
    EXPECT_EQ(entries[2].major, 8u);
    EXPECT_EQ(entries[2].minor, 17u);
    EXPECT_EQ(entries[2].mountPoint, "/media/user/MY STICK\\x\ty");
    EXPECT_EQ(entries[2].source, "/dev/sdb1");
    EXPECT_EQ(entries[3].major, 0u);
    EXPECT_EQ(entries[3].source, "/dev/sdd1");
}

}  // namespace

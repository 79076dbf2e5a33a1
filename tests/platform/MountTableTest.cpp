/*
 * Tests ParseMountInfo on text in the kernel's mountinfo layout, and VolumeFileSystemName, which
 * looks up the mount at a folder and reports a display name for its file system type. The lookup
 * reads the table from the file that QUOVANE_MOUNTINFO names.
 */
#include "platform/MountTable.h"

#include <gtest/gtest.h>

#include "common/Win32Error.h"
#include "platform/VolumeFileSystem.h"
#include "tests/platform/ScratchDir.h"

namespace {

// Seven well-formed lines and one damaged line. The parser drops the damaged one, so seven entries
// remain, and the 0:40 tmpfs lies over the vfat at the same mount point.
const char* const kMountInfo =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "30 22 8:17 / /media/user/STICK rw,nosuid shared:5 - vfat /dev/sdb1 rw,fmask=0022\n"
    "31 22 8:33 / /media/user/My\\040Stick rw - exfat /dev/sdc1 rw\n"
    "32 22 8:49 / /media/user/win rw shared:7 master:2 - ntfs3 /dev/sdd1 rw\n"
    "33 22 8:65 / /media/user/fuse rw - fuseblk /dev/sde1 rw\n"
    "34 22 8:81 / /media/user/stacked rw - vfat /dev/sdf1 rw\n"
    "35 34 0:40 / /media/user/stacked rw - tmpfs none rw\n"
    "this line is damaged\n";

TEST(MountTable, ParsesFieldsAndEscapes) {
    const auto entries = platform::ParseMountInfo(kMountInfo);
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[1].mountPoint, "/media/user/STICK");
    EXPECT_EQ(entries[1].fsType, "vfat");
    EXPECT_EQ(entries[1].source, "/dev/sdb1");
    // The kernel writes a blank as the octal escape \040; the parser decodes it.
    EXPECT_EQ(entries[2].mountPoint, "/media/user/My Stick");
    // The number of optional fields before the "-" separator varies, so the type is the first
    // field after the separator.
    EXPECT_EQ(entries[3].fsType, "ntfs3");  // after two optional fields
}

TEST(VolumeFileSystemName, NamesTheMountedFileSystem) {
    cScratchDir dir;
    WriteText(dir / "mountinfo", kMountInfo);
    cEnvOverride table("QUOVANE_MOUNTINFO", dir / "mountinfo");
    struct sCase {
        const char* root;
        uint32_t error;
        const char* name;
    };
    // A trailing slash is optional. vfat maps to FAT32, and ntfs3 and fuseblk both map to NTFS. A
    // folder above or below a mount point gives not-ready and an empty name.
    const sCase cases[] = {
        {"/media/user/STICK/", 0, "FAT32"},
        {"/media/user/STICK", 0, "FAT32"},
        {"/media/user/My Stick/", 0, "exFAT"},
        {"/media/user/win/", 0, "NTFS"},
        {"/media/user/fuse/", 0, "NTFS"},
        {"/media/user/stacked/", 0, "tmpfs"},  // the mount on top
        {"/", 0, "ext4"},
        {"/media/user/", win32::kNotReady, ""},
        {"/media/user/STICK/sub/", win32::kNotReady, ""},
    };
    for (const auto& c : cases) {
        std::string name;
        EXPECT_EQ(platform::VolumeFileSystemName(c.root, name), c.error) << c.root;
        EXPECT_EQ(name, c.name) << c.root;
    }

    // An unreadable table gives some non-zero error.
    cEnvOverride missing("QUOVANE_MOUNTINFO", dir / "missing");
    std::string name;
    EXPECT_NE(platform::VolumeFileSystemName("/", name), 0u);
}

}  // namespace

/*
 * Tests the block-device layer. DiskDevicePath turns a disk number into a node name under the
 * folder that QUOVANE_DEV names. OpenBlockDevice opens a node and checks it against an sDeviceId,
 * and ReadSector and WriteSector move whole 512-byte sectors by index. ParseDeviceId and
 * DeviceIdText convert ids to and from text. Most tests point QUOVANE_DEV at a scratch folder so
 * that a regular file there opens as a disk. The last test needs a readable real block device and
 * skips when none is found.
 */
#include "platform/DiskDevice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include "platform/BlockDevice.h"

#include "common/Win32Error.h"
#include "tests/platform/ScratchDir.h"

namespace {

// Names follow the letters-only numbering of the sd driver, with no zero digit: 0 to 25 give a to
// z, and 26 starts over at aa. For example, 27 is 26 + 1, giving "ab". 701 is the last two-letter
// name, "zz", and 702 needs three letters, "aaa".
TEST(DiskDevicePath, NamesDisksAsTheKernelDoes) {
    cEnvOverride dev("QUOVANE_DEV", "/fake/dev/");
    struct sCase {
        uint32_t number;
        const char* path;
    };
    const sCase cases[] = {{0, "/fake/dev/sda"},    {1, "/fake/dev/sdb"},   {25, "/fake/dev/sdz"},
                           {26, "/fake/dev/sdaa"},  {27, "/fake/dev/sdab"}, {51, "/fake/dev/sdaz"},
                           {52, "/fake/dev/sdba"},  {99, "/fake/dev/sdcv"}, {701, "/fake/dev/sdzz"},
                           {702, "/fake/dev/sdaaa"}};
    for (const auto& c : cases) EXPECT_EQ(platform::DiskDevicePath(c.number), c.path) << c.number;
}

TEST(DiskDevice, ReadsAndWritesWholeSectors) {
    cScratchDir dir;
    cEnvOverride dev("QUOVANE_DEV", dir.Path());
    // 1024 bytes make exactly two sectors, 0 and 1, each filled with 0x11.
    WriteText(dir / "sdb", std::string(1024, '\x11'));

    uint32_t error = 0;
    // The plain file is accepted only because QUOVANE_DEV names its folder; the id is major 8,
    // minor 16, with no sequence number.
    platform::cFd disk = platform::OpenBlockDevice(dir / "sdb", {8, 16, 0}, true, error);
    ASSERT_TRUE(disk);
    platform::Sector sector{};
    // Sector index 1 covers bytes 512 to 1023 of the file.
    ASSERT_TRUE(platform::ReadSector(disk, 1, sector, error));
    EXPECT_EQ(sector[0], std::byte{0x11});
    sector[7] = std::byte{0x80};
    ASSERT_TRUE(platform::WriteSector(disk, 1, sector, error));
    // Sector 2 would start at byte 1024, the end of the file, so no full sector can be read and
    // the call fails.
    EXPECT_FALSE(platform::ReadSector(disk, 2, sector, error));  // past the end: short read

    const std::string after = ReadText(dir / "sdb");
    // Byte 7 of sector 1 sits at offset 519; offset 7, in sector 0, must keep its old value.
    EXPECT_EQ(after[512 + 7], '\x80');
    EXPECT_EQ(after[7], '\x11');

    platform::cFd none = platform::OpenBlockDevice(dir / "sda", {8, 0, 0}, true, error);
    EXPECT_FALSE(none);
    // A node that does not exist maps to the Win32-style file-not-found code.
    EXPECT_EQ(error, win32::kFileNotFound);
}

// Valid ids are "MAJ:MIN" or "MAJ:MIN:SEQ" with decimal parts. An explicit sequence of 0 is
// refused, so that each id has one text form.
TEST(DeviceId, TextAndBack) {
    struct sCase {
        const char* text;
        bool valid;
        platform::sDeviceId id;
    };
    const sCase cases[] = {
        {"8:16", true, {8, 16, 0}},
        {"8:16:42", true, {8, 16, 42}},
        {"259:3:7", true, {259, 3, 7}},
        {"8:16:0", false, {}},
        {"8:16:", false, {}},
        {"8", false, {}},
        {"8:-1", false, {}},
        {"8:16:4x", false, {}},
        {"8:16\n", false, {}},
        {"", false, {}},
        {"/dev/sdb", false, {}},
        {"8:16:99999999999999999999", false, {}},
    };
    for (const sCase& c : cases) {
        // Preset to non-zero values, so a parse that wrote nothing would fail the comparison.
        platform::sDeviceId id{1, 1, 1};
        EXPECT_EQ(platform::ParseDeviceId(c.text, id), c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_EQ(id, c.id) << c.text;
        // Round trip: an accepted text must print back unchanged, which is why "8:16:0" cannot be
        // valid; {8, 16, 0} prints as "8:16".
        EXPECT_EQ(platform::DeviceIdText(id), c.text);
    }
}

// The checks are made on the opened descriptor: the device's number and, where the
// kernel has one, its disk's sequence number.
TEST(OpenBlockDevice, OpensOnlyTheDeviceNamed) {
    std::string node;
    struct stat info {};
    // Takes the first candidate that exists, is a block node and is readable; info keeps that
    // node's stat.
    for (const char* candidate : {"/dev/loop0", "/dev/vda", "/dev/sda", "/dev/ram0"})
        if (::stat(candidate, &info) == 0 && S_ISBLK(info.st_mode) &&
            ::access(candidate, R_OK) == 0) {
            node = candidate;
            break;
        }
    if (node.empty()) GTEST_SKIP() << "no block device to read here";
    // The expected id comes from the node's own device number, with sequence 0.
    const platform::sDeviceId id{::major(info.st_rdev), ::minor(info.st_rdev), 0};
    uint32_t error = 0;
    EXPECT_TRUE(platform::OpenBlockDevice(node, id, false, error)) << node;
    // A minor number off by one must be refused as not ready, even though the path is right.
    EXPECT_FALSE(platform::OpenBlockDevice(node, {id.major, id.minor + 1, 0}, false, error));
    EXPECT_EQ(error, win32::kNotReady);
    // A sequence number the disk does not have is refused the same way.
    EXPECT_FALSE(platform::OpenBlockDevice(node, {id.major, id.minor, 1u << 30}, false, error));
    EXPECT_EQ(error, win32::kNotReady);

    // A regular file stands in for a device only in a test's own device folder.
    cScratchDir dir;
    WriteText(dir / "sdb", std::string(512, '\0'));
    // Without QUOVANE_DEV naming the folder, a regular file is no device and is refused.
    EXPECT_FALSE(platform::OpenBlockDevice(dir / "sdb", {8, 16, 0}, false, error));
    cEnvOverride dev("QUOVANE_DEV", dir.Path());
    EXPECT_TRUE(platform::OpenBlockDevice(dir / "sdb", {8, 16, 0}, false, error));
    std::filesystem::create_symlink(node, dir / "link");
    // A link in the device folder to a real block node is refused, even with that node's correct
    // id.
    EXPECT_FALSE(platform::OpenBlockDevice(dir / "link", id, false, error));
}

}  // namespace

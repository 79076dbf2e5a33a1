#include "platform/DiskDevice.h"

#include <gtest/gtest.h>

#include "common/Win32Error.h"
#include "tests/platform/ScratchDir.h"

namespace {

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
    WriteText(dir / "sdb", std::string(1024, '\x11'));

    uint32_t error = 0;
    platform::cFd disk = platform::OpenDiskDevice(1, error);
    ASSERT_TRUE(disk);
    platform::Sector sector{};
    ASSERT_TRUE(platform::ReadSector(disk, 1, sector, error));
    EXPECT_EQ(sector[0], std::byte{0x11});
    sector[7] = std::byte{0x80};
    ASSERT_TRUE(platform::WriteSector(disk, 1, sector, error));
    EXPECT_FALSE(platform::ReadSector(disk, 2, sector, error));  // past the end: short read

    const std::string after = ReadText(dir / "sdb");
    EXPECT_EQ(after[512 + 7], '\x80');
    EXPECT_EQ(after[7], '\x11');

    platform::cFd none = platform::OpenDiskDevice(0, error);
    EXPECT_FALSE(none);
    EXPECT_EQ(error, win32::kFileNotFound);
}

}  // namespace

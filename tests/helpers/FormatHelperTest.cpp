#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "tests/helpers/HelperFixture.h"
#include "tests/platform/TmpfsMount.h"

namespace {

class FormatHelper : public ::testing::Test {
protected:
    cHelperSystem system;
    const std::string log = system.dir / "mkfs.log";
    cEnvOverride mkfs{"QUOVANE_MKFS", system.MakeScript("mkfs", log, 0)};
};

TEST_F(FormatHelper, RefusesWhatIsNoStickVolume) {
    system.mounts.Mount("/boot", system.AddDevice("sda", 1), "ext4");
    system.mounts.Mount("/media/onsystem", system.AddDevice("sda", 3));
    system.mounts.Mount("/media/ram", "0:55", "tmpfs", "none");
    struct sCase {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const sCase cases[] = {
        {{}, 1},
        {{"/media/a", "/media/b"}, 1},
        {{"/media/onsystem"}, 1},
        {{"/media/nothing"}, 4},
        {{"/media/ram"}, 4},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(cHelperSystem::RunHelper("quovane-format", c.arguments), c.exitCode)
            << (c.arguments.empty() ? "" : c.arguments[0]);
    EXPECT_FALSE(std::filesystem::exists(log)) << "mkfs ran";
}

// The root is a real mount (a tmpfs) that the made-up tables call the vfat volume
// sdb1. The helper unmounts it and formats sdb1; vfat cannot be mounted on these
// machines, so the mount back fails, and the root must then refuse writes.
TEST_F(FormatHelper, AFolderLeftWithoutItsVolumeRefusesWrites) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const std::string root = system.Made("stick");
    cTmpfsMount stick(root, "1M");
    if (!stick.Mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here";
    system.mounts.Mount(root, system.AddDevice("sdb", 1));
    WriteText(system.dir / "dev/sdb", "");
    WriteText(system.dir / "dev/sdb1", "");

    EXPECT_EQ(cHelperSystem::RunHelper("quovane-format", {root + "/"}), 5);
    EXPECT_EQ(ReadText(log), "-F\n32\n" + system.dir / "dev/sdb1\n");
    std::FILE* file = std::fopen((root + "/written").c_str(), "w");
    const int error = errno;
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(error, EROFS);
    if (file) std::fclose(file);
}

TEST_F(FormatHelper, ABusyVolumeIsLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const std::string root = system.Made("stick");
    cTmpfsMount stick(root, "1M");
    if (!stick.Mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here";
    system.mounts.Mount(root, system.AddDevice("sdb", 1));
    WriteText(system.dir / "dev/sdb", "");
    WriteText(system.dir / "dev/sdb1", "");
    WriteText(root + "/kept", "data");

    std::ifstream open(root + "/kept");
    EXPECT_EQ(cHelperSystem::RunHelper("quovane-format", {root}), 1);
    EXPECT_FALSE(std::filesystem::exists(log)) << "mkfs ran";
    EXPECT_EQ(ReadText(root + "/kept"), "data");
}

}  // namespace

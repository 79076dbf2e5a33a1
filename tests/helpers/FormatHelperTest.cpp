#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "tests/helpers/HelperFixture.h"
#include "tests/platform/TmpfsMount.h"

namespace {

class FormatHelper : public ::testing::Test {
protected:
    cHelperSystem system;
    const std::string log = system.dir / "mkfs.log";
    cEnvOverride mkfs{"QUOVANE_MKFS", system.MakeScript("mkfs", log, 0)};

    std::optional<cTmpfsMount> stick;

    // The root as a real mount (a tmpfs) that the made-up tables call the vfat volume
    // sdb1. false when this machine cannot mount.
    bool MountStick(const std::string& root) {
        stick.emplace(root, "1M");
        if (!stick->Mounted()) return false;
        system.mounts.Mount(root, system.AddDevice("sdb", 1));
        WriteText(system.dir / "dev/sdb", "");
        WriteText(system.dir / "dev/sdb1", "");
        return true;
    }
};

TEST_F(FormatHelper, RefusesWhatIsNoStickVolume) {
    const std::string sda = system.AddDevice("sda", 1);
    system.mounts.Mount("/boot", sda, "ext4");
    system.mounts.Mount("/media/onsystem", system.AddDevice("sda", 3));
    system.mounts.Mount("/media/ram", "0:55", "tmpfs", "none");
    const std::string disk = system.DiskArgument("sda");
    struct sCase {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const sCase cases[] = {
        {{}, 1},
        {{"/media/a"}, 1},
        {{"/media/a", "/media/b"}, 1},
        {{"/media/onsystem", disk}, 1},
        {{"/media/nothing", disk}, 4},
        {{"/media/ram", disk}, 4},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(cHelperSystem::RunHelper("quovane-format", c.arguments), c.exitCode)
            << (c.arguments.empty() ? "" : c.arguments[0]);
    EXPECT_FALSE(std::filesystem::exists(log)) << "mkfs ran";
}

// vfat cannot be mounted on these machines, so the mount back fails, and the root
// must then refuse writes.
TEST_F(FormatHelper, AFolderLeftWithoutItsVolumeRefusesWrites) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const std::string root = system.Made("stick");
    if (!MountStick(root)) GTEST_SKIP() << "tmpfs cannot be mounted here";

    EXPECT_EQ(cHelperSystem::RunHelper("quovane-format", {root + "/", system.DiskArgument("sdb")}),
              5);
    EXPECT_EQ(ReadText(log).rfind("-F\n32\n/proc/self/fd/", 0), 0u) << ReadText(log);
    std::FILE* file = std::fopen((root + "/written").c_str(), "w");
    const int error = errno;
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(error, EROFS);
    if (file) std::fclose(file);
}

// mkfs.fat is handed the device the helper opened and checked, not its node's path: a
// node swapped for another file after the checks is not what gets formatted.
TEST_F(FormatHelper, TheToolFormatsTheDeviceThatWasChecked) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const std::string root = system.Made("stick");
    if (!MountStick(root)) GTEST_SKIP() << "tmpfs cannot be mounted here";
    const std::string node = system.dir / "dev/sdb1";
    WriteText(node, "checked");
    cEnvOverride swapping{
        "QUOVANE_MKFS",
        system.MakeProgram("swapping", "printf '%s\\n' \"$@\" >> '" + log + "'\nmv '" + node +
                                           "' '" + node + ".checked'\nprintf swapped > '" + node +
                                           "'\nprintf formatted > \"$3\"\n")};

    cHelperSystem::RunHelper("quovane-format", {root, system.DiskArgument("sdb")});
    EXPECT_EQ(ReadText(log).rfind("-F\n32\n/proc/self/fd/", 0), 0u) << ReadText(log);
    EXPECT_EQ(ReadText(node + ".checked"), "formatted");
    EXPECT_EQ(ReadText(node), "swapped");
}

TEST_F(FormatHelper, ABusyVolumeIsLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const std::string root = system.Made("stick");
    if (!MountStick(root)) GTEST_SKIP() << "tmpfs cannot be mounted here";
    WriteText(root + "/kept", "data");

    std::ifstream open(root + "/kept");
    EXPECT_EQ(cHelperSystem::RunHelper("quovane-format", {root, system.DiskArgument("sdb")}), 1);
    EXPECT_FALSE(std::filesystem::exists(log)) << "mkfs ran";
    EXPECT_EQ(ReadText(root + "/kept"), "data");
}

// While the stick is unmounted no signal ends the helper: one sent to it (here by the
// formatting tool, at the worst moment) waits until the folder is safe again.
TEST_F(FormatHelper, SignalsWaitUntilTheFolderIsSafe) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const std::string root = system.Made("stick");
    if (!MountStick(root)) GTEST_SKIP() << "tmpfs cannot be mounted here";
    cEnvOverride interrupting{
        "QUOVANE_MKFS", system.MakeProgram("interrupting",
                                           "kill -INT $PPID; kill -TERM $PPID; kill -HUP $PPID\n"
                                           "echo formatted >> '" +
                                               log + "'\nexit 0\n")};

    const int exitCode =
        cHelperSystem::RunHelper("quovane-format", {root, system.DiskArgument("sdb")});
    EXPECT_EQ(ReadText(log), "formatted\n");
    // The helper went on to its end, the folder locked since vfat cannot be mounted
    // back here, and only then did a held signal end it.
    EXPECT_GT(exitCode, 128) << "the signals were not held";
    std::FILE* file = std::fopen((root + "/written").c_str(), "w");
    EXPECT_EQ(file, nullptr);
    if (file) std::fclose(file);
}

// The helpers the product ships ignore every test setting: neither a made-up mount table
// nor a stand-in tool reaches them.
TEST_F(FormatHelper, TheProductsHelpersIgnoreTestSettings) {
    system.mounts.Mount("/media/stick", system.AddDevice("sdb", 1));
    WriteText(system.dir / "dev/sdb", "");
    WriteText(system.dir / "dev/sdb1", "");
    const std::vector<std::string> arguments = {"/media/stick", system.DiskArgument("sdb")};
    if (!std::filesystem::exists(cHelperSystem::HelperPath("quovane-format", true)))
        GTEST_SKIP() << "the product's helpers are not built";
    EXPECT_EQ(cHelperSystem::RunHelper("quovane-format", arguments, true), 4);
    EXPECT_FALSE(std::filesystem::exists(log)) << "the stand-in mkfs ran";
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/helpers/HelperFixture.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/writer/DiskFixture.h"

namespace {

class SyslinuxHelper : public ::testing::Test {
protected:
    // The body runs after every member is initialised, so root and bootCode already hold their
    // paths here.
    SyslinuxHelper() {
        WriteText(bootCode, PatternBytes(440));
        system.mounts.Mount(root, system.AddDevice("sdb", 1));
        WriteText(system.dir / "dev/sdb1", "");
        MakeMbrDisk(system.dir / "dev/sdb", 0x80, 0x00);
    }

    cHelperSystem system;
    const std::string root = system.Made("stick");
    const std::string log = system.dir / "installer.log";
    const std::string bootCode = system.dir / "mbr.bin";
    cEnvOverride mbr{"QUOVANE_SYSLINUX_MBR", bootCode};
    cEnvOverride installer{"QUOVANE_SYSLINUX_INSTALLER", system.MakeScript("extlinux", log, 0)};

    // Read again on each call, so the argument reflects the disk's sequence number at that moment.
    std::string Disk() { return system.DiskArgument("sdb"); }
};

TEST_F(SyslinuxHelper, InstallsIntoTheVolumeAndTheBootCodeIntoItsDisk) {
    const std::string before = ReadText(system.dir / "dev/sdb");
    EXPECT_EQ(cHelperSystem::RunHelper("quovane-syslinux", {"-ma", root + "/", Disk()}), 0);
    // The installer gets --install followed by a /proc/self/fd path: a descriptor the helper holds
    // open on the folder, not the folder's name.
    EXPECT_EQ(ReadText(log).rfind("--install\n/proc/self/fd/", 0), 0u) << ReadText(log);
    const std::string after = ReadText(system.dir / "dev/sdb");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after.substr(0, 440) == PatternBytes(440));
    // Only the 440 bytes of boot code may change; the partition table and everything after are
    // compared with the image from before.
    EXPECT_TRUE(after.substr(440) == before.substr(440)) << "a byte past the boot code changed";
    // The partition node stays empty: the boot code goes into the disk, never into the volume.
    EXPECT_EQ(ReadText(system.dir / "dev/sdb1"), "");
}

// The installer is handed the folder the helper opened and found to be the volume's,
// not the root's path: a folder put in the root's place after the checks gets nothing.
TEST_F(SyslinuxHelper, TheInstallerWorksInTheFolderThatWasChecked) {
    cEnvOverride swapping{
        "QUOVANE_SYSLINUX_INSTALLER",
        system.MakeProgram("swapping", "mv '" + root + "' '" + root + ".checked'\nmkdir '" + root +
                                           "'\nprintf loader > \"$2/ldlinux.sys\"\n")};

    EXPECT_EQ(cHelperSystem::RunHelper("quovane-syslinux", {"-ma", root, Disk()}), 0);
    EXPECT_EQ(ReadText(root + ".checked/ldlinux.sys"), "loader");
    EXPECT_FALSE(std::filesystem::exists(root + "/ldlinux.sys"));
}

TEST_F(SyslinuxHelper, LeavesTheDiskAloneWhereBootCodeDoesNotBelong) {
    struct sCase {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        bool installerRuns;
    };
    const std::string whole = system.Made("whole");
    system.mounts.Mount(whole, system.AddDevice("sdc", 0));
    MakeMbrDisk(system.dir / "dev/sdc", 0x80, 0x00);
    system.mounts.Mount("/media/ram", "0:55", "tmpfs", "none");
    // Both disk images, taken before any case runs, are compared at the end, so no case may write
    // boot code to either.
    const std::string disks = ReadText(system.dir / "dev/sdb") + ReadText(system.dir / "dev/sdc");
    const sCase cases[] = {
        {"no arguments", {}, 1, false},
        {"no -ma", {"-m", root, Disk()}, 1, false},
        {"no disk", {"-ma", root}, 1, false},
        {"no stick volume", {"-ma", "/media/ram", Disk()}, 1, false},
        {"not mounted", {"-ma", "/media/nothing", Disk()}, 1, false},
        {"a volume on the whole disk starts with its own boot sector",
         {"-ma", whole, system.DiskArgument("sdc")},
         0,
         true},
    };
    for (const sCase& c : cases) {
        // Removed before each run, so installerRuns is judged for that case alone.
        std::filesystem::remove(log);
        EXPECT_EQ(cHelperSystem::RunHelper("quovane-syslinux", c.arguments), c.exitCode) << c.what;
        EXPECT_EQ(std::filesystem::exists(log), c.installerRuns) << c.what;
    }
    EXPECT_TRUE(ReadText(system.dir / "dev/sdb") + ReadText(system.dir / "dev/sdc") == disks);
}

TEST_F(SyslinuxHelper, FailuresLeaveTheDiskAsItWas) {
    // With the last argument false the image is the one the failure message calls a disk without a
    // partition table; the helper exits 3 without writing it.
    MakeMbrDisk(system.dir / "dev/sdb", 0x80, 0x00, false);
    const std::string unsigned_ = ReadText(system.dir / "dev/sdb");
    EXPECT_EQ(cHelperSystem::RunHelper("quovane-syslinux", {"-ma", root, Disk()}), 3);
    EXPECT_TRUE(ReadText(system.dir / "dev/sdb") == unsigned_)
        << "a disk without a partition table was written";

    MakeMbrDisk(system.dir / "dev/sdb", 0x80, 0x00);
    const std::string before = ReadText(system.dir / "dev/sdb");
    // An installer that exits 1 makes the helper exit 2, before any boot code is written.
    cEnvOverride failing{"QUOVANE_SYSLINUX_INSTALLER", system.MakeScript("failing", log, 1)};
    EXPECT_EQ(cHelperSystem::RunHelper("quovane-syslinux", {"-ma", root, Disk()}), 2);
    // One byte over 440 makes the boot code too long, and the helper exits 3 even though the
    // installer now succeeds.
    WriteText(bootCode, PatternBytes(441));
    cEnvOverride working{"QUOVANE_SYSLINUX_INSTALLER", system.MakeScript("working", log, 0)};
    EXPECT_EQ(cHelperSystem::RunHelper("quovane-syslinux", {"-ma", root, Disk()}),
              3);  // boot code too long
    EXPECT_TRUE(ReadText(system.dir / "dev/sdb") == before);
}

}  // namespace

// quovane-activate marks the mounted partition's own entry of the disk's table active.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/helpers/HelperFixture.h"
#include "tests/writer/DiskFixture.h"

namespace {

// Offsets of the boot indicator byte in the first and second MBR partition entries, which are 16
// bytes apart.
constexpr size_t kEntry1 = 446;
constexpr size_t kEntry2 = 462;

class ActivateHelper : public ::testing::Test {
protected:
    // Each test gets its own fake system, and disk is the path of sdb's device node in it.
    cHelperSystem system;
    const std::string disk = system.dir / "dev/sdb";

    // The stick's disk sdb with two partitions; partition mounted at a folder.
    std::string MountPartition(unsigned partition) {
        const std::string root = system.Made("stick" + std::to_string(partition));
        // sdb gets the numbered partition and the folder is mounted as it, so the helper can trace
        // the folder to that partition's entry.
        system.mounts.Mount(root, system.AddDevice("sdb", partition));
        return root;
    }
    int Run(const std::string& root) {
        return cHelperSystem::RunHelper("quovane-activate", {root, system.DiskArgument("sdb")});
    }
};

TEST_F(ActivateHelper, TheFlagLandsOnTheMountedPartitionsEntry) {
    struct sCase {
        unsigned mounted;
        uint8_t first, second;         // boot indicators before
        char firstAfter, secondAfter;  // and after
    };
    const sCase cases[] = {
        {2, 0x00, 0x00, '\x00', '\x80'},
        {1, 0x00, 0x00, '\x80', '\x00'},
        // The other entry's indicator is left as it was.
        {1, 0x00, 0x80, '\x80', '\x80'},
        {2, 0x80, 0x00, '\x80', '\x80'},
    };
    for (const sCase& c : cases) {
        // A fresh system for each case, so no case sees the disk or mounts of the one before.
        cHelperSystem fresh;
        const std::string root = fresh.Made("stick");
        fresh.mounts.Mount(root, fresh.AddDevice("sdb", c.mounted));
        const std::string path = fresh.dir / "dev/sdb";
        MakeMbrDisk(path, c.first, c.second);
        const std::string before = ReadText(path);
        // Exit 0 is expected when the mounted partition's indicator starts at 0x00 and so must
        // change, and 4 otherwise.
        const bool changes = (c.mounted == 1 ? c.first : c.second) == 0x00;
        EXPECT_EQ(cHelperSystem::RunHelper("quovane-activate", {root, fresh.DiskArgument("sdb")}),
                  changes ? 0 : 4)
            << c.mounted;
        std::string after = ReadText(path);
        EXPECT_EQ(after[kEntry1], c.firstAfter) << c.mounted;
        EXPECT_EQ(after[kEntry2], c.secondAfter) << c.mounted;
        // With both indicators copied back from before, any remaining difference is a change
        // outside them.
        after[kEntry1] = before[kEntry1];
        after[kEntry2] = before[kEntry2];
        EXPECT_TRUE(after == before) << "a byte other than a boot indicator changed";
    }
}

TEST_F(ActivateHelper, LeavesDisksAloneWhereNoEntryIsThePartitions) {
    // sdb's second partition is mounted, and each case leaves the helper nothing to mark, so it
    // exits 4 and keeps every byte.
    const std::string second = MountPartition(2);
    struct sCase {
        const char* what;
        std::function<void()> prepare;
    };
    const sCase cases[] = {
        {"no partition table", [&] { MakeMbrDisk(disk, 0x00, 0x00, false); }},
        {"no entry starts where the partition does",
         [&] {
             // The partition's own sysfs folder, reached through its class/block link; a start of
             // 9999 matches no entry of the made table.
             const auto start = std::filesystem::canonical(system.dir / "sys/class/block/sdb2");
             WriteText((start / "start").string(), "9999\n");
             MakeMbrDisk(disk, 0x00, 0x00);
         }},
        {"the entry is active already", [&] { MakeMbrDisk(disk, 0x00, 0x80); }},
    };
    for (const sCase& c : cases) {
        c.prepare();
        const std::string before = ReadText(disk);
        EXPECT_EQ(Run(second), 4) << c.what;
        EXPECT_TRUE(ReadText(disk) == before) << c.what;
    }
}

TEST_F(ActivateHelper, AWholeDiskVolumeAndMissingOrBrokenDisks) {
    const std::string whole = system.Made("whole");
    // A whole-disk volume, partition 0, has no entry of its own, so the helper exits 4 although
    // the disk has a table.
    system.mounts.Mount(whole, system.AddDevice("sdc", 0));
    MakeMbrDisk(system.dir / "dev/sdc", 0x00, 0x00);
    const std::string untouched = ReadText(system.dir / "dev/sdc");
    EXPECT_EQ(cHelperSystem::RunHelper("quovane-activate", {whole, system.DiskArgument("sdc")}), 4);
    EXPECT_TRUE(ReadText(system.dir / "dev/sdc") == untouched);

    const std::string root = MountPartition(1);
    EXPECT_EQ(Run(root), 2);  // no device node: the disk cannot be opened
    WriteText(disk, std::string(100, '\0'));
    EXPECT_EQ(Run(root), 3);  // shorter than one sector
    // Status 1 stands for a wrong argument list, as with --off in the undo test.
    EXPECT_EQ(cHelperSystem::RunHelper("quovane-activate", {root}), 1);
}

// --undo takes back the mark of the mounted partition's entry, and only that one.
TEST_F(ActivateHelper, UndoTakesTheMarkBack) {
    // The first entry starts active, so after marking, both entries are set; the undo must clear
    // only the second and give back the exact bytes from before.
    const std::string second = MountPartition(2);
    MakeMbrDisk(disk, 0x80, 0x00);
    const std::string before = ReadText(disk);
    EXPECT_EQ(Run(second), 0);
    EXPECT_EQ(ReadText(disk)[kEntry2], '\x80');
    EXPECT_EQ(cHelperSystem::RunHelper("quovane-activate",
                                       {"--undo", second, system.DiskArgument("sdb")}),
              0);
    EXPECT_TRUE(ReadText(disk) == before);
    // A second undo finds the mark gone and exits 4.
    EXPECT_EQ(cHelperSystem::RunHelper("quovane-activate",
                                       {"--undo", second, system.DiskArgument("sdb")}),
              4);
    EXPECT_EQ(
        cHelperSystem::RunHelper("quovane-activate", {"--off", second, system.DiskArgument("sdb")}),
        1);
    EXPECT_TRUE(ReadText(disk) == before);
}

}  // namespace

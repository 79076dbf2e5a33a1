// The active flag goes to the mounted partition's own entry of its disk's table, written
// by the quovane-activate helper for the stick the job opened.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/StickRoot.h"
#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"
#include "tests/writer/DiskFixture.h"
#include "tests/writer/RecordingHooks.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/job/ResultCodes.h"

namespace {

constexpr size_t kEntry1 = 446;
constexpr size_t kEntry2 = 462;

class ActivatePartition : public ::testing::Test {
protected:
    cScratchDir dir;
    cEnvOverride dev{"QUOVANE_DEV", Made("dev")};
    cEnvOverride product{"QUOVANE_PRODUCT_DIR", QUOVANE_TEST_PRODUCT_DIR};
    cFakeMounts mounts{Made("system")};
    const std::string root = Made("stick") + "/";
    cRecordingHooks hooks;
    cStageAccess writer;
    platform::cStickRoot stick;

    std::string Made(const std::string& name) {
        std::filesystem::create_directories(dir / name);
        return dir / name;
    }

    // The job's stick: partition of disk (whose number is diskNumber), opened as the
    // job opens it before it activates.
    uint32_t OpenStick(const std::string& disk, unsigned partition, uint32_t diskNumber) {
        mounts.Unmount(root);
        mounts.Mount(root, mounts.AddDevice(disk, partition));
        return writer.OpenDriveRoot(root, diskNumber, stick);
    }
};

TEST_F(ActivatePartition, MarksTheMountedPartitionsEntryAndTakesItBack) {
    struct sCase {
        unsigned partition;
        uint8_t first, second;
        size_t entry;
    };
    const sCase cases[] = {{1, 0x00, 0x80, kEntry1}, {2, 0x00, 0x00, kEntry2}};
    for (const sCase& c : cases) {
        const std::string disk = dir / "dev/sdab";
        MakeMbrDisk(disk, c.first, c.second);
        ASSERT_EQ(OpenStick("sdab", c.partition, 27), kResultOk) << c.partition;
        const std::string before = ReadText(disk);
        EXPECT_EQ(writer.ActivatePartition(27), kResultActivated) << c.partition;
        std::string after = ReadText(disk);
        EXPECT_EQ(after[c.entry], '\x80') << c.partition;
        after[c.entry] = before[c.entry];
        EXPECT_TRUE(after == before) << "a byte other than the boot indicator changed";

        // The roll-back's counterpart: the disk is as it was, the other entry's flag kept.
        EXPECT_EQ(writer.DeactivatePartition(27), kResultOk) << c.partition;
        EXPECT_TRUE(ReadText(disk) == before) << c.partition;
    }
    // A stick that has gone is not written, not even to take the flag back.
    mounts.Unmount(root);
    EXPECT_EQ(writer.DeactivatePartition(27), kResultGeneral);
}

TEST_F(ActivatePartition, LeavesDisksAloneWhenNothingToDo) {
    struct sCase {
        const char* what;
        uint8_t boot;
        bool signature;
    };
    const sCase cases[] = {{"already active", 0x80, true}, {"no partition table", 0x00, false}};
    ASSERT_EQ(OpenStick("sda", 1, 0), kResultOk);
    for (const auto& c : cases) {
        MakeMbrDisk(dir / "dev/sda", c.boot, 0x00, c.signature);
        const std::string before = ReadText(dir / "dev/sda");
        EXPECT_EQ(writer.ActivatePartition(0), kResultOk) << c.what;
        EXPECT_TRUE(ReadText(dir / "dev/sda") == before) << c.what;
    }
}

TEST_F(ActivatePartition, MissingOrBrokenDevicesAndHelpers) {
    EXPECT_EQ(writer.ActivatePartition(1), kResultNotReady);  // no stick opened
    ASSERT_EQ(OpenStick("sdb", 1, 1), kResultOk);
    EXPECT_EQ(writer.ActivatePartition(1), kResultOk);  // no such disk node: skipped
    WriteText(dir / "dev/sdb", std::string(100, '\0'));
    EXPECT_EQ(writer.ActivatePartition(1), kResultGeneral);  // shorter than one sector
    cEnvOverride empty{"QUOVANE_PRODUCT_DIR", Made("empty")};
    EXPECT_EQ(writer.ActivatePartition(1), kResultNotFound);  // the helper is missing
}

}  // namespace

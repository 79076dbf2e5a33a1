#include <gtest/gtest.h>

#include "tests/platform/ScratchDir.h"
#include "tests/writer/DiskFixture.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/ResultCodes.h"

namespace {

class ActivatePartition : public ::testing::Test {
protected:
    cScratchDir dev;
    cEnvOverride devDir{"QUOVANE_DEV", dev.Path()};
    cStageAccess writer;
};

TEST_F(ActivatePartition, MarksOnlyTheFirstEntryActiveAndTakesItBack) {
    MakeMbrDisk(dev / "sdab", 0x00, 0x80);
    const std::string before = ReadText(dev / "sdab");
    EXPECT_EQ(writer.ActivatePartition(27), kResultActivated);
    std::string after = ReadText(dev / "sdab");
    EXPECT_EQ(after[446], '\x80');
    EXPECT_EQ(after[462], '\x80');
    after[446] = before[446];
    EXPECT_TRUE(after == before) << "a byte other than the boot indicator changed";

    // The roll-back's counterpart: the disk is as it was, the second entry's flag kept.
    EXPECT_EQ(writer.DeactivatePartition(27), kResultOk);
    EXPECT_TRUE(ReadText(dev / "sdab") == before);
    EXPECT_EQ(writer.DeactivatePartition(5), kResultGeneral);  // no such disk
}

TEST_F(ActivatePartition, LeavesDisksAloneWhenNothingToDo) {
    struct sCase {
        const char* what;
        uint8_t boot;
        bool signature;
    };
    const sCase cases[] = {{"already active", 0x80, true}, {"no partition table", 0x00, false}};
    for (const auto& c : cases) {
        MakeMbrDisk(dev / "sda", c.boot, 0x00, c.signature);
        const std::string before = ReadText(dev / "sda");
        EXPECT_EQ(writer.ActivatePartition(0), kResultOk) << c.what;
        EXPECT_TRUE(ReadText(dev / "sda") == before) << c.what;
    }
}

TEST_F(ActivatePartition, MissingOrBrokenDevices) {
    EXPECT_EQ(writer.ActivatePartition(5), kResultOk);  // no such disk: skipped
    WriteText(dev / "sdb", std::string(100, '\0'));
    EXPECT_EQ(writer.ActivatePartition(1), kResultGeneral);  // shorter than one sector
}

}  // namespace

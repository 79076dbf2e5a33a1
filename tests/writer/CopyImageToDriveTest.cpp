/*
 * Tests the stage that puts the temporary image and the original image into the stick's brisolt
 * folder. It checks the copied bytes, the order of the entries added to the created-items list
 * that a roll-back walks, and the progress values reported. SetUp gives each test a root with an
 * empty brisolt folder, a 9 MiB image and a shorter temporary file. The stage writes
 * brisoltusb.iso from the temporary file first, then brisolt.iso from the image. Other cases cover
 * existing targets, a stop and a missing folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;

namespace {

class CopyImageToDrive : public ::testing::Test {
protected:
    cScratchDir dir;
    cRecordingProxy proxy;
    cStageAccess writer;
    // Filled by the stage with one entry per file it newly writes, in write order, so index 0 and
    // 1 show which copy ran first.
    cBrisoltDiskMgrImpl::CreatedItems created;
    // Ends in a slash so that targets are built by plain concatenation, e.g. root +
    // "brisolt/brisolt.iso".
    const std::string root = dir / "stick/";
    const std::string image = dir / "image.iso";
    const std::string temp = dir / "temp.iso";

    void SetUp() override {
        fs::create_directories(root + "brisolt");
        WriteText(image, PatternBytes(9u << 20));
        // Dropping the first 7 bytes makes the temporary file differ from the image in both size
        // and content, so swapped destinations fail the comparisons.
        WriteText(temp, PatternBytes(5u << 20).substr(7));
    }
};

TEST_F(CopyImageToDrive, CopiesBothImagesInTheirSlices) {
    EXPECT_EQ(writer.CopyImageToDrive(nullptr, created, image, temp, root, &proxy), kResultOk);
    EXPECT_EQ(ReadText(root + "brisolt/brisoltusb.iso"), ReadText(temp));
    EXPECT_EQ(ReadText(root + "brisolt/brisolt.iso"), ReadText(image));
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].first, root + "brisolt/brisoltusb.iso");
    EXPECT_EQ(created[1].first, root + "brisolt/brisolt.iso");

    // These checks pin the span: it starts at 20 or later, passes 35 and ends at 95. The stop test
    // relies on values above 40 arriving only during the second copy.
    EXPECT_TRUE(std::is_sorted(proxy.progress.begin(), proxy.progress.end()));
    EXPECT_GE(proxy.progress.front(), 20);
    EXPECT_NE(std::find(proxy.progress.begin(), proxy.progress.end(), 35), proxy.progress.end());
    EXPECT_EQ(proxy.progress.back(), 95);
}

TEST_F(CopyImageToDrive, ExistingImageDeclinedKeepsListCorrect) {
    struct sCase {
        const char* existing;
        size_t listed;
    };
    // listed is how many entries the stage had added before it met the existing file. That is 0
    // when brisoltusb.iso is in the way, and 1 (the fresh brisoltusb.iso) when brisolt.iso is.
    const sCase cases[] = {{"brisolt/brisoltusb.iso", 0}, {"brisolt/brisolt.iso", 1}};
    for (const auto& c : cases) {
        // Each case starts from an empty folder, so only c.existing is present before the call.
        fs::remove_all(root + "brisolt");
        fs::create_directories(root + "brisolt");
        WriteText(root + c.existing, "earlier");
        cBrisoltDiskMgrImpl::CreatedItems items;
        cRecordingProxy ui;
        EXPECT_EQ(writer.CopyImageToDrive(nullptr, items, image, temp, root, &ui), kResultExists)
            << c.existing;
        EXPECT_EQ(items.size(), c.listed) << c.existing;
        EXPECT_EQ(ReadText(root + c.existing), "earlier");
        // With the proxy's default answer the stage asks exactly once, naming the blocking path,
        // and keeps the earlier content.
        EXPECT_EQ(ui.questions, std::vector<std::string>{"overwrite " + root + c.existing});
    }

    // After the second case both targets exist, so a yes answer means overwriting both.
    cRecordingProxy yes;
    yes.overwriteAnswer = iBrisoltDiskMgr::kAnswerYes;
    cBrisoltDiskMgrImpl::CreatedItems items;
    EXPECT_EQ(writer.CopyImageToDrive(nullptr, items, image, temp, root, &yes), kResultOk);
    // Both images were there from the last case: a roll-back deletes neither.
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(ReadText(root + "brisolt/brisolt.iso"), ReadText(image));
}

TEST_F(CopyImageToDrive, StopDuringSecondCopy) {
    uint8_t stop = 0;
    proxy.onProgress = [&stop](int32_t percent) {
        // Setting the byte from the callback, once a value above 40 is seen, makes the stage
        // notice the stop during the second copy.
        if (percent > 40) stop = 1;
    };
    EXPECT_EQ(writer.CopyImageToDrive(&stop, created, image, temp, root, &proxy), kResultCancelled);
    ASSERT_EQ(created.size(), 1u);  // the first image stays listed for the roll-back
    // The partly written second image is removed by the stage itself.
    EXPECT_FALSE(fs::exists(root + "brisolt/brisolt.iso"));
}

// Without the brisolt folder the stage returns kResultNotFound rather than creating it, and lists
// nothing.
TEST_F(CopyImageToDrive, CreatesNoFolders) {
    fs::remove_all(root + "brisolt");
    EXPECT_EQ(writer.CopyImageToDrive(nullptr, created, image, temp, root, &proxy),
              kResultNotFound);
    EXPECT_TRUE(created.empty());
}

}  // namespace

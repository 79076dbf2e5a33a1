/*
 * Tests the free-space check: an image passes when its size plus kMargin is at most the space
 * std::filesystem::space reports as available on the stick. A 4M tmpfs gives the stick a small,
 * known capacity, and each test skips when it cannot be mounted. When the image does not fit, the
 * proxy is asked with the bytes needed and the bytes available. A cancel, a yes or no proxy at all
 * ends in kResultCancelled, while an OK answer makes the check measure again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;

namespace {

// The margin is added to the image size; the value is used as it stands.
constexpr uint64_t kMargin = 1054993;

TEST(CheckFreeSpace, ImagePlusMarginMustFit) {
    cScratchDir dir;
    cTmpfsMount stick(dir / "stick", "4M");
    if (!stick.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const uint64_t available = fs::space(dir / "stick").available;
    const std::string image = dir / "image.iso";
    cStageAccess writer;

    WriteText(image, "");
    // Image plus margin now equals the available space exactly, the largest image that still
    // passes.
    fs::resize_file(image, available - kMargin);
    cRecordingProxy proxy;
    EXPECT_EQ(writer.CheckFreeSpace(&proxy, image, dir / "stick/"), kResultOk);
    EXPECT_TRUE(proxy.questions.empty());

    // One byte over: the needed space becomes available + 1, which is what the question text below
    // carries.
    fs::resize_file(image, available - kMargin + 1);
    struct sCase {
        bool withProxy;
        uint32_t answer;
        uint32_t result;
    };
    const sCase cases[] = {{true, iBrisoltDiskMgr::kAnswerCancel, kResultCancelled},
                           {true, iBrisoltDiskMgr::kAnswerYes, kResultCancelled},
                           {false, 0, kResultCancelled}};
    for (const auto& c : cases) {
        cRecordingProxy ui;
        ui.freeSpaceAnswer = c.answer;
        EXPECT_EQ(writer.CheckFreeSpace(c.withProxy ? &ui : nullptr, image, dir / "stick/"),
                  c.result);
        if (c.withProxy) {
            EXPECT_EQ(ui.questions,
                      std::vector<std::string>{"space " + std::to_string(available + 1) + " " +
                                               std::to_string(available)});
        }
    }
}

// The image starts at the full available size, so image plus margin cannot fit. The proxy's
// callback shrinks the image to 1000 bytes while the question is open, so after the OK answer the
// check passes only if it reads the image size again; exactly one question is asked.
TEST(CheckFreeSpace, TryAgainMeasuresAfresh) {
    cScratchDir dir;
    cTmpfsMount stick(dir / "stick", "4M");
    if (!stick.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const uint64_t available = fs::space(dir / "stick").available;
    const std::string image = dir / "image.iso";
    WriteText(image, "");
    fs::resize_file(image, available);

    cRecordingProxy proxy;
    proxy.freeSpaceAnswer = iBrisoltDiskMgr::kAnswerOk;
    proxy.onFreeSpace = [&] {
        fs::resize_file(image, 1000);
    };  // a smaller image was chosen meanwhile
    cStageAccess writer;
    EXPECT_EQ(writer.CheckFreeSpace(&proxy, image, dir / "stick"), kResultOk);
    EXPECT_EQ(proxy.questions.size(), 1u);
}

// The stick folder does not exist, so space cannot be measured; no proxy is needed to reach this
// failure.
TEST(CheckFreeSpace, UnreadableDriveIsAFailure) {
    cScratchDir dir;
    WriteText(dir / "image.iso", "x");
    cStageAccess writer;
    EXPECT_EQ(writer.CheckFreeSpace(nullptr, dir / "image.iso", dir / "gone/"), kResultGeneral);
}

}  // namespace

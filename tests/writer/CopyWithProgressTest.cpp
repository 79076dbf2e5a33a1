/*
 * Tests the single-file copy that reports progress inside one slice of the overall bar. The slice
 * is held in a ProgressRange made of the proxy, a lower and an upper bound, and a stop byte. Each
 * call passes a new upper end. After a successful call the range holds the previous upper end and
 * the new one. Refused arguments leave the range unchanged. The fixture's source of 12 MiB plus 9
 * bytes gives several reports per copy. Further cases cover an existing destination and its
 * overwrite question, a stop, a missing source, and a disk-full question on a 2 MiB tmpfs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;

namespace {

class CopyWithProgress : public ::testing::Test {
protected:
    cScratchDir dir;
    cRecordingProxy proxy;
    cStageAccess writer;
    uint8_t stop = 0;
    // The range starts as lower 0 and upper 5, so the first copy reports between 5 and its target.
    ProgressRange range{&proxy, 0, 5, &stop};

    void SetUp() override { WriteText(dir / "src", PatternBytes((12u << 20) + 9)); }
};

TEST_F(CopyWithProgress, ReportsWithinConsecutiveSlices) {
    // With target 7 this copy reports within 5..7 and ends exactly at 7.
    EXPECT_EQ(writer.CopyWithProgress(7, range, dir / "src", dir / "a", false), kResultOk);
    EXPECT_EQ(ReadText(dir / "a"), ReadText(dir / "src"));
    ASSERT_FALSE(proxy.progress.empty());
    EXPECT_TRUE(std::is_sorted(proxy.progress.begin(), proxy.progress.end()));
    EXPECT_GE(proxy.progress.front(), 5);
    EXPECT_EQ(proxy.progress.back(), 7);

    proxy.progress.clear();
    // The second call continues from the new lower bound 7 up to 60.
    EXPECT_EQ(writer.CopyWithProgress(60, range, dir / "src", dir / "b", false), kResultOk);
    EXPECT_GE(proxy.progress.front(), 7);
    EXPECT_EQ(proxy.progress.back(), 60);
    EXPECT_EQ(range.lower, 7u);
    EXPECT_EQ(range.upper, 60u);
}

TEST_F(CopyWithProgress, SourceGrowingDuringTheCopyStaysInItsSlice) {
    // A file still being written (an image still downloading) grows past the size
    // the copy started with; the bar must not run past the slice.
    bool grown = false;
    // std::exchange returns the old flag, so the 12 MiB append happens only on the first report.
    proxy.onProgress = [&](int32_t) {
        if (!std::exchange(grown, true))
            std::ofstream(dir / "src", std::ios::binary | std::ios::app) << PatternBytes(12u << 20);
    };
    EXPECT_EQ(writer.CopyWithProgress(7, range, dir / "src", dir / "a", false), kResultOk);
    ASSERT_FALSE(proxy.progress.empty());
    // No report exceeds the slice's upper end 7, even though the source doubled after the copy
    // began.
    EXPECT_LE(*std::max_element(proxy.progress.begin(), proxy.progress.end()), 7);
    EXPECT_EQ(proxy.progress.back(), 7);
}

TEST_F(CopyWithProgress, RefusesBadArguments) {
    // With upper 35, target 10 and target 30 both lie below the current upper end and are refused.
    // The third call has a valid target 95 but the destination "ab", and is refused as well.
    range = {&proxy, 20, 35, &stop};
    EXPECT_EQ(writer.CopyWithProgress(10, range, dir / "src", dir / "a", false),
              kResultInvalidArgument);
    EXPECT_EQ(writer.CopyWithProgress(30, range, dir / "src", dir / "a", false),
              kResultInvalidArgument);
    EXPECT_EQ(writer.CopyWithProgress(95, range, dir / "src", "ab", false), kResultInvalidArgument);
    // Refused calls leave both bounds and the file system as they were.
    EXPECT_EQ(range.lower, 20u);
    EXPECT_EQ(range.upper, 35u);
    EXPECT_FALSE(fs::exists(dir / "a"));
}

TEST_F(CopyWithProgress, ExistingDestinationAsksFirst) {
    struct sCase {
        bool withProxy;
        uint32_t answer;
        bool overwrite;
        uint32_t result;
        size_t questions;
    };
    // Without a proxy nobody can be asked, so the existing file stays and kResultExists comes
    // back. An overwrite flag of true skips the question entirely.
    const sCase cases[] = {
        {true, iBrisoltDiskMgr::kAnswerYes, false, kResultOk, 1},
        {true, iBrisoltDiskMgr::kAnswerCancel, false, kResultExists, 1},
        {false, 0, false, kResultExists, 0},
        {true, 0, true, kResultOk, 0},
    };
    for (const auto& c : cases) {
        WriteText(dir / "dst", "old");
        cRecordingProxy ui;
        ui.overwriteAnswer = c.answer;
        // Each case uses a fresh range with no stop byte, so only the question decides the
        // outcome.
        ProgressRange r{c.withProxy ? &ui : nullptr, 0, 5, nullptr};
        EXPECT_EQ(writer.CopyWithProgress(7, r, dir / "src", dir / "dst", c.overwrite), c.result);
        EXPECT_EQ(ui.questions.size(), c.questions);
        // dst keeps "old" exactly when the call did not succeed.
        EXPECT_EQ(ReadText(dir / "dst") == "old", c.result != kResultOk);
    }
}

TEST_F(CopyWithProgress, StopCancelsAndRemovesThePartialCopy) {
    // The first report sets the stop byte, so exactly one report is recorded before the copy
    // returns cancelled and deletes its partial destination.
    proxy.onProgress = [this](int32_t) { stop = 1; };
    EXPECT_EQ(writer.CopyWithProgress(7, range, dir / "src", dir / "dst", false), kResultCancelled);
    EXPECT_EQ(proxy.progress.size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "dst"));

    // With the byte already set, even an overwriting copy cancels and leaves no file.
    ProgressRange again{nullptr, 0, 5, &stop};
    EXPECT_EQ(writer.CopyWithProgress(7, again, dir / "src", dir / "dst", true), kResultCancelled);
    EXPECT_FALSE(fs::exists(dir / "dst"));
}

TEST_F(CopyWithProgress, MissingSource) {
    EXPECT_EQ(writer.CopyWithProgress(7, range, dir / "none", dir / "dst", false), kResultNotFound);
    EXPECT_FALSE(fs::exists(dir / "dst"));
}

TEST_F(CopyWithProgress, DiskFullAsksAndRepeatsTheCopy) {
    // A 2 MiB tmpfs holding a 1.5 MiB filler has too little room for the 1 MiB copy.
    cTmpfsMount stick(dir / "stick", "2M");
    if (!stick.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string source = dir / "mib";
    WriteText(source, PatternBytes(1u << 20));
    struct sCase {
        bool withProxy;
        uint32_t answer;
        uint32_t result;
    };
    // An Ok answer repeats the copy and succeeds. Cancel, or having no proxy to ask, returns
    // kResultCancelled and leaves no copy.
    const sCase cases[] = {{true, iBrisoltDiskMgr::kAnswerOk, kResultOk},
                           {true, iBrisoltDiskMgr::kAnswerCancel, kResultCancelled},
                           {false, 0, kResultCancelled}};
    for (const auto& c : cases) {
        fs::remove(dir / "stick/copy");
        WriteText(dir / "stick/filler", PatternBytes(1536u << 10));
        cRecordingProxy ui;
        ui.freeSpaceAnswer = c.answer;
        // Answering the question frees the room by removing the filler, which is what lets the
        // repeated copy fit.
        ui.onFreeSpace = [&] { fs::remove(dir / "stick/filler"); };
        ProgressRange r{c.withProxy ? &ui : nullptr, 0, 5, nullptr};
        EXPECT_EQ(writer.CopyWithProgress(7, r, source, dir / "stick/copy", false), c.result);
        if (c.withProxy) {
            ASSERT_EQ(ui.questions.size(), 1u);
            // The question text starts with "space 1048576 ", the source's size in bytes.
            EXPECT_EQ(ui.questions[0].rfind("space 1048576 ", 0), 0u) << ui.questions[0];
        }
        EXPECT_EQ(fs::exists(dir / "stick/copy"), c.result == kResultOk);
    }
}

}  // namespace

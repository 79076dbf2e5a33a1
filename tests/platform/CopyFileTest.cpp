/*
 * Exercises platform::CopyFile, which returns a win32 error code. It takes a source, a
 * destination, a flag allowing an existing destination to be replaced, and an optional progress
 * callback with its context. The cases cover chunked copying with progress reports, keeping or
 * replacing the destination, not copying through a symbolic link, and making the copy writable.
 * They also check that no destination is left behind after a missing source, a cancel or a full
 * disk. sProgressLog records every callback call and can cancel at a chosen one.
 */
#include "platform/CopyFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/Win32Error.h"
#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"

namespace fs = std::filesystem;

namespace {

struct sProgressLog {
    struct sCall {
        platform::enCopyEvent event;
        uint64_t total;
        uint64_t done;
    };
    std::vector<sCall> calls;
    // SIZE_MAX leaves every call uncancelled, so the copy runs to the end.
    size_t cancelAtCall = SIZE_MAX;
};

bool LogProgress(void* context, platform::enCopyEvent event, uint64_t total, uint64_t done) {
    auto* log = static_cast<sProgressLog*>(context);
    log->calls.push_back({event, total, done});
    // Returning false cancels the copy. Index 0 is the kStarted call, and index 1 is the first
    // chunk report.
    return log->calls.size() - 1 != log->cancelAtCall;
}

TEST(CopyFile, CopiesInChunksAndReportsEach) {
    cScratchDir dir;
    const std::string data = PatternBytes((9u << 20) + 123);
    WriteText(dir / "src", data);

    sProgressLog log;
    ASSERT_EQ(platform::CopyFile(dir / "src", dir / "dst", false, &LogProgress, &log),
              win32::kSuccess);
    EXPECT_EQ(ReadText(dir / "dst"), data);

    // The log needs at least a start and two chunk reports. The done count must strictly grow and
    // end at the file size.
    ASSERT_GE(log.calls.size(), 3u);
    EXPECT_EQ(log.calls.front().event, platform::enCopyEvent::kStarted);
    EXPECT_EQ(log.calls.front().done, 0u);
    uint64_t previous = 0;
    for (size_t i = 1; i < log.calls.size(); ++i) {
        EXPECT_EQ(log.calls[i].event, platform::enCopyEvent::kChunkDone);
        EXPECT_EQ(log.calls[i].total, data.size());
        EXPECT_GT(log.calls[i].done, previous);
        previous = log.calls[i].done;
    }
    EXPECT_EQ(previous, data.size());
}

TEST(CopyFile, ExistingDestinationKeptOrReplaced) {
    cScratchDir dir;
    WriteText(dir / "src", "new contents");
    WriteText(dir / "dst", "old");

    EXPECT_EQ(platform::CopyFile(dir / "src", dir / "dst", false), win32::kFileExists);
    EXPECT_EQ(ReadText(dir / "dst"), "old");
    EXPECT_EQ(platform::CopyFile(dir / "src", dir / "dst", true), win32::kSuccess);
    EXPECT_EQ(ReadText(dir / "dst"), "new contents");

    MakeReadOnly(dir / "dst");
    // A read-only destination refuses replacement and keeps its contents.
    EXPECT_EQ(platform::CopyFile(dir / "src", dir / "dst", true), win32::kAccessDenied);
    EXPECT_EQ(ReadText(dir / "dst"), "new contents");

    // Copying a file onto itself is refused, and the file is not truncated.
    EXPECT_EQ(platform::CopyFile(dir / "src", dir / "src", true), win32::kSharingViolation);
    EXPECT_EQ(ReadText(dir / "src"), "new contents");
}

TEST(CopyFile, DoesNotFollowLinkAtDestination) {
    cScratchDir dir;
    WriteText(dir / "src", "new");
    WriteText(dir / "elsewhere", "precious");
    fs::create_symlink(dir / "elsewhere", dir / "link");
    EXPECT_NE(platform::CopyFile(dir / "src", dir / "link", true), win32::kSuccess);
    // The link itself counts as an existing destination.
    EXPECT_EQ(platform::CopyFile(dir / "src", dir / "link", false), win32::kFileExists);
    EXPECT_EQ(ReadText(dir / "elsewhere"), "precious");
}

TEST(CopyFile, CopyOfReadOnlySourceIsWritable) {
    cScratchDir dir;
    WriteText(dir / "src", "x");
    MakeReadOnly(dir / "src");
    ASSERT_EQ(platform::CopyFile(dir / "src", dir / "dst", false), win32::kSuccess);
    // The copy gets the owner write bit even though its source lacks it.
    EXPECT_NE(fs::status(dir / "dst").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST(CopyFile, MissingSourceCreatesNothing) {
    cScratchDir dir;
    EXPECT_EQ(platform::CopyFile(dir / "nothing", dir / "dst", false), win32::kFileNotFound);
    EXPECT_FALSE(fs::exists(dir / "dst"));
    WriteText(dir / "src", "x");
    // A missing destination folder is reported as file not found too.
    EXPECT_EQ(platform::CopyFile(dir / "src", dir / "no/such/dir", false), win32::kFileNotFound);
}

TEST(CopyFile, CancelRemovesPartialDestination) {
    cScratchDir dir;
    WriteText(dir / "big", PatternBytes(12u << 20));
    WriteText(dir / "empty", "");

    const size_t cancelAt[] = {0, 1};  // before the first byte, after the first chunk
    for (size_t at : cancelAt) {
        sProgressLog log;
        log.cancelAtCall = at;
        EXPECT_EQ(platform::CopyFile(dir / "big", dir / "dst", false, &LogProgress, &log),
                  win32::kRequestAborted)
            << at;
        // No callback comes after the one that cancelled.
        EXPECT_EQ(log.calls.size(), at + 1);
        EXPECT_FALSE(fs::exists(dir / "dst")) << at;
    }

    sProgressLog log;
    log.cancelAtCall = 0;
    // Even an empty file makes the start call, and cancelling there leaves no file behind.
    EXPECT_EQ(platform::CopyFile(dir / "empty", dir / "dst", false, &LogProgress, &log),
              win32::kRequestAborted);
    EXPECT_FALSE(fs::exists(dir / "dst"));
}

TEST(CopyFile, DiskFullRemovesPartialDestination) {
    cScratchDir dir;
    cTmpfsMount stick(dir / "stick", "1M");
    if (!stick.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    WriteText(dir / "big", PatternBytes(3u << 20));
    // 3 MiB cannot fit in the 1 MiB tmpfs, so the copy reports a full disk and the partial file is
    // removed.
    EXPECT_EQ(platform::CopyFile(dir / "big", dir / "stick/big", false), win32::kDiskFull);
    EXPECT_FALSE(fs::exists(dir / "stick/big"));
}

}  // namespace

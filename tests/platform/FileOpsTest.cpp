/*
 * Tests the FileOps wrappers, which report Win32-style error codes instead of throwing: deleting,
 * moving, making and removing folders, making temporary files, and querying existence, size and
 * free space. Each test works in its own cScratchDir, which is removed with its contents
 * afterwards.
 */
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/Win32Error.h"
#include "tests/platform/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

// The refusal comes from the file's own mode bits. unlink itself needs only a writable folder, so
// DeleteFile has to check the read-only state and, when asked, clear it.
TEST(DeleteFile, ReadOnlyFileNeedsClearing) {
    cScratchDir dir;
    const std::string file = dir / "locked";
    WriteText(file, "x");
    MakeReadOnly(file);

    EXPECT_EQ(platform::DeleteFile(file, false), win32::kAccessDenied);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(platform::DeleteFile(file, true), win32::kSuccess);
    EXPECT_FALSE(fs::exists(file));
    // Deleting again once the file is gone gives file-not-found, even with clearing allowed.
    EXPECT_EQ(platform::DeleteFile(file, true), win32::kFileNotFound);
}

TEST(DeleteFile, RefusesDirectories) {
    cScratchDir dir;
    fs::create_directory(dir / "sub");
    // Folders are refused with access-denied whatever the second argument says, and they stay in
    // place.
    EXPECT_EQ(platform::DeleteFile(dir / "sub", true), win32::kAccessDenied);
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
}

TEST(MoveFile, KeepsOrReplacesExistingDestination) {
    cScratchDir dir;
    WriteText(dir / "from", "new");
    WriteText(dir / "to", "old");

    // Without the replace flag, an existing destination is kept and the source stays where it was.
    EXPECT_EQ(platform::MoveFile(dir / "from", dir / "to", false), win32::kFileExists);
    EXPECT_EQ(ReadText(dir / "to"), "old");
    EXPECT_TRUE(fs::exists(dir / "from"));

    EXPECT_EQ(platform::MoveFile(dir / "from", dir / "to", true), win32::kSuccess);
    EXPECT_EQ(ReadText(dir / "to"), "new");
    EXPECT_FALSE(fs::exists(dir / "from"));

    // The source is gone after the earlier move, so this fails as not found.
    EXPECT_EQ(platform::MoveFile(dir / "from", dir / "to", false), win32::kFileNotFound);
}

TEST(Directories, MakeAndRemove) {
    cScratchDir dir;
    EXPECT_EQ(platform::MakeDirectory(dir / "a"), win32::kSuccess);
    EXPECT_EQ(platform::MakeDirectory(dir / "a"), win32::kFileExists);
    // Missing parents are not made: only the last component is created.
    EXPECT_EQ(platform::MakeDirectory(dir / "missing/b"), win32::kFileNotFound);
    WriteText(dir / "a/file", "x");
    // A non-empty folder cannot be removed; the test does not pin which code is returned.
    EXPECT_NE(platform::RemoveDirectory(dir / "a"), win32::kSuccess);
    fs::remove(dir / "a/file");
    EXPECT_EQ(platform::RemoveDirectory(dir / "a"), win32::kSuccess);
    EXPECT_FALSE(fs::exists(dir / "a"));
}

TEST(MakeTempFile, CreatesEmptyFileInTmpdir) {
    cScratchDir dir;
    // MakeTempFile creates its file in the folder that TMPDIR names.
    cEnvOverride tmp("TMPDIR", dir.Path());
    std::string first, second;
    ASSERT_EQ(platform::MakeTempFile(first), win32::kSuccess);
    ASSERT_EQ(platform::MakeTempFile(second), win32::kSuccess);
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), fs::path(dir.Path()));
    EXPECT_EQ(fs::file_size(first), 0u);

    // When TMPDIR names a folder that does not exist, the call fails and leaves its output
    // argument as it was.
    cEnvOverride missing("TMPDIR", dir / "gone");
    std::string untouched = "before";
    EXPECT_NE(platform::MakeTempFile(untouched), win32::kSuccess);
    EXPECT_EQ(untouched, "before");
}

TEST(PathQueries, ExistsSizeAndFreeSpace) {
    cScratchDir dir;
    WriteText(dir / "five", "12345");
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_TRUE(platform::PathExists(dir / "five"));
    EXPECT_TRUE(platform::PathExists(dir / "sub"));
    // A dangling link counts as existing, so PathExists looks at the link itself and not at its
    // target.
    EXPECT_TRUE(platform::PathExists(dir / "dangling"));
    EXPECT_FALSE(platform::PathExists(dir / "nowhere"));

    uint64_t size = 0;
    EXPECT_EQ(platform::FileSize(dir / "five", size), win32::kSuccess);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(platform::FileSize(dir / "nowhere", size), win32::kFileNotFound);

    uint64_t available = 0;
    EXPECT_EQ(platform::FreeSpace(dir.Path(), available), win32::kSuccess);
    EXPECT_GT(available, 0u);
    // Free space of a missing path is an error, not zero.
    EXPECT_NE(platform::FreeSpace(dir / "nowhere", available), win32::kSuccess);
    EXPECT_EQ(platform::SyncFileSystem(dir.Path()), win32::kSuccess);
}

}  // namespace

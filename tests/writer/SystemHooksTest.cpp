/*
 * Tests the system hooks the writer calls for folders, files, temporary files and outside
 * programs. Each test works in a fresh scratch folder from cScratchDir. Each test calls a hook
 * with real paths and checks both the returned result code and what the file system then holds, so
 * a hook that reports success without acting, or acts but reports failure, fails the test.
 * Table-driven cases run in order on one folder, so a later case may depend on what an earlier one
 * made.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/ScratchDir.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;

namespace {

// The cases share one folder and run top to bottom: the second "x/y/z" expects kResultDirExisted
// only because the first one made it. The root "/" and the empty path both count as plain success.
TEST(HookMakeDirs, ReportsCreatedExistingAndFailure) {
    cScratchDir dir;
    fs::create_directories(dir / "a/b");
    WriteText(dir / "file", "x");
    struct sCase {
        std::string path;
        uint32_t result;
    };
    const sCase cases[] = {
        {"/", kResultOk},
        {"", kResultOk},
        {dir / "a/b", kResultDirExisted},
        {dir / "a/b/", kResultDirExisted},
        {dir / "a/c", kResultOk},
        {dir / "x/y/z", kResultOk},
        {dir / "x/y/z", kResultDirExisted},
        {dir / "new//deeper/", kResultOk},
        {dir / "file",
         kResultDirExisted},  // a file of that name counts as existing, as the system says
    };
    for (const auto& c : cases) EXPECT_EQ(SystemMakeDirs(c.path), c.result) << c.path;
    // The return codes alone do not prove that folders exist; these checks also show that a
    // doubled slash and a trailing slash still yield the folder "new/deeper".
    EXPECT_TRUE(fs::is_directory(dir / "x/y/z"));
    EXPECT_TRUE(fs::is_directory(dir / "new/deeper"));
}

TEST(HookMakeDirs, StopsAtFirstFailureAndKeepsWhatItMade) {
    cScratchDir dir;
    fs::create_directory(dir / "kept");
    WriteText(dir / "kept/blocker", "x");
    // The walk makes "fresh", climbs back with "..", and fails below the file "blocker".
    const uint32_t r = SystemMakeDirs(dir / "fresh/../kept/blocker/under/more");
    // Trying to go below a file is reported as kResultNotFound, and nothing made earlier in the
    // walk is undone.
    EXPECT_EQ(r, kResultNotFound);
    EXPECT_TRUE(fs::is_directory(dir / "fresh"));  // made before the failure, left in place
    EXPECT_FALSE(fs::exists(dir / "kept/blocker/under"));
}

TEST(HookCopyFileAndMoveFile, KeepOrReplaceExistingDestination) {
    struct sCase {
        const char* what;
        HookCopyFileFn hook;  // HookMoveFile takes the same arguments
        bool sourceStays;
    };
    // One loop body checks both hooks through the same function pointer type; sourceStays is the
    // only expected difference between copying and moving.
    for (const sCase& c :
         {sCase{"copy", &SystemCopyFile, true}, sCase{"move", &SystemMoveFile, false}}) {
        cScratchDir dir;
        WriteText(dir / "src", "new");
        WriteText(dir / "dst", "old");
        // Without kHookReplace an existing destination is refused with kResultExists, and its
        // content must still be "old".
        EXPECT_EQ(c.hook(dir / "src", dir / "dst", 0), kResultExists) << c.what;
        EXPECT_EQ(ReadText(dir / "dst"), "old") << c.what;
        EXPECT_EQ(c.hook(dir / "src", dir / "dst", kHookReplace), kResultOk) << c.what;
        EXPECT_EQ(ReadText(dir / "dst"), "new") << c.what;
        EXPECT_EQ(fs::exists(dir / "src"), c.sourceStays) << c.what;

        WriteText(dir / "other", "other");
        EXPECT_EQ(c.hook(dir / "other", dir / "fresh", 0), kResultOk) << c.what;
        EXPECT_EQ(ReadText(dir / "fresh"), "other") << c.what;
        // A missing source gives kResultNotFound and must not leave an empty destination behind.
        EXPECT_EQ(c.hook(dir / "missing", dir / "none", 0), kResultNotFound) << c.what;
        EXPECT_FALSE(fs::exists(dir / "none")) << c.what;
    }
}

TEST(HookDeleteFile, ReadOnlyFileNeedsFlag) {
    cScratchDir dir;
    WriteText(dir / "ro", "x");
    MakeReadOnly(dir / "ro");
    WriteText(dir / "rw", "x");

    // Without kHookClearAttributes the read-only file is refused and stays in place; with the
    // flag, the same call deletes it.
    EXPECT_EQ(SystemDeleteFile(dir / "ro", 0), kResultAccessDenied);
    EXPECT_TRUE(fs::exists(dir / "ro"));
    EXPECT_EQ(SystemDeleteFile(dir / "ro", kHookClearAttributes), kResultOk);
    EXPECT_FALSE(fs::exists(dir / "ro"));
    EXPECT_EQ(SystemDeleteFile(dir / "rw", 0), kResultOk);
    // The second delete on "rw" checks that a file already gone is reported as kResultNotFound,
    // not as success.
    EXPECT_EQ(SystemDeleteFile(dir / "rw", 0), kResultNotFound);
}

TEST(HookRemoveDir, OnlyEmptyDirectories) {
    cScratchDir dir;
    fs::create_directories(dir / "full");
    WriteText(dir / "full/f", "x");
    fs::create_directories(dir / "empty");
    // Only IsFailure is checked, so any failure code passes; what matters is that the file inside
    // survives.
    EXPECT_TRUE(IsFailure(SystemRemoveDir(dir / "full")));
    EXPECT_TRUE(fs::exists(dir / "full/f"));
    EXPECT_EQ(SystemRemoveDir(dir / "empty"), kResultOk);
    EXPECT_FALSE(fs::exists(dir / "empty"));
}

TEST(HookTempFile, LeavesEmptyFileInTemporaryDirectory) {
    cScratchDir dir;
    // TMPDIR points at the scratch folder for this scope, so the new file's parent folder can be
    // compared with it.
    cEnvOverride tmp("TMPDIR", dir.Path());
    cStringObj path;
    ASSERT_EQ(SystemTempFile(path), kResultOk);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir.Path()));
    EXPECT_EQ(fs::file_size(path), 0u);

    // A TMPDIR naming a missing folder must fail with kResultNotFound and leave the output string
    // as it was, which the value "kept" shows.
    cEnvOverride gone("TMPDIR", dir / "gone");
    cStringObj unchanged = "kept";
    EXPECT_EQ(SystemTempFile(unchanged), kResultNotFound);
    EXPECT_EQ(unchanged, "kept");
}

TEST(HookRunProcess, WaitsAndFetchesExitCode) {
    // This start value lets the checks tell an exit code the hook wrote from one it never touched.
    uint32_t exitCode = 0xFFFFFFFF;
    EXPECT_EQ(SystemRunProcess("/bin/sh", {"-c", "exit 4"}, nullptr, &exitCode,
                               kHookWait | kHookNoWindow),
              kResultOk);
    EXPECT_EQ(exitCode, 4u);
    // A null exit-code pointer must be accepted; this call only has to succeed.
    EXPECT_EQ(SystemRunProcess("/bin/sh", {"-c", "exit 0"}, nullptr, nullptr, 3), kResultOk);

    cScratchDir dir;
    exitCode = 0xFFFFFFFF;
    EXPECT_EQ(SystemRunProcess(dir / "format-helper", {"/media/stick"}, nullptr, &exitCode, 3),
              kResultNotFound);
    EXPECT_EQ(SystemRunProcess("quovane-no-such-tool", {}, nullptr, &exitCode, 3), kResultNotFound);
    // Neither program could start, so the exit code keeps its start value.
    EXPECT_EQ(exitCode, 0xFFFFFFFFu);
}

TEST(HookRunProcess, WorkingDirectoryAndNoWait) {
    cScratchDir dir;
    const cStringObj workingDir = dir.Path();
    uint32_t exitCode = 7;
    // The shell writes "marker" relative to its working directory, so finding it in the scratch
    // folder proves the hook ran the program there; 7 turning into 0 proves the exit code was
    // written.
    EXPECT_EQ(SystemRunProcess("/bin/sh", {"-c", "echo here > marker"}, &workingDir, &exitCode, 3),
              kResultOk);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadText(dir / "marker"), "here\n");

    // Without the wait flag the hook returns once the program runs; the code stays as it was.
    exitCode = 7;
    EXPECT_EQ(SystemRunProcess("/bin/sh", {"-c", "exit 9"}, nullptr, &exitCode, 0), kResultOk);
    EXPECT_EQ(exitCode, 7u);
}

}  // namespace

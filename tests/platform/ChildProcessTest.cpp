/*
 * Exercises platform::cChildProcess on POSIX, which reports its results as win32 error codes. A
 * child can first be given environment, process-group, signal-mask and descriptor settings. It is
 * then started with Start in running, suspended or detached mode, and afterwards waited for with
 * Wait, let go with Release or ended with Kill. Most cases run /bin/sh scripts that leave files in
 * a scratch folder, and the test reads those files afterwards to see what the child saw. A death
 * by signal shows as 128 plus the signal number.
 */
#include "platform/cChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/Win32Error.h"
#include "tests/platform/ScratchDir.h"

namespace fs = std::filesystem;
using platform::cChildProcess;
using enStart = platform::cChildProcess::enStart;

namespace {

// Returns Start's error when the child cannot start; otherwise returns Wait's result, with
// exitCode set by Wait.
uint32_t RunShell(const std::string& script, uint32_t& exitCode,
                  const std::string& workingDir = "") {
    cChildProcess child;
    if (uint32_t error = child.Start("/bin/sh", {"-c", script}, workingDir, enStart::kRunning);
        error != 0)
        return error;
    return child.Wait(exitCode);
}

TEST(ChildProcess, ReportsExitCodes) {
    struct sCase {
        const char* script;
        uint32_t exitCode;
    };
    // kill -9 $$ makes the shell kill itself, which is reported as 128 + 9 = 137.
    const sCase cases[] = {
        {"exit 0", 0}, {"exit 4", 4}, {"exit 255", 255}, {"kill -9 $$", 128 + 9}};
    for (const auto& c : cases) {
        uint32_t exitCode = 12345;
        EXPECT_EQ(RunShell(c.script, exitCode), win32::kSuccess) << c.script;
        EXPECT_EQ(exitCode, c.exitCode) << c.script;
    }
}

TEST(ChildProcess, ProgramThatCannotRun) {
    cScratchDir dir;
    WriteText(dir / "not-executable", "#!/bin/sh\n");
    struct sCase {
        std::string program;
        uint32_t error;
    };
    // A missing path, or a bare name not found on PATH, gives file not found. A file without
    // execute permission, or a folder, gives access denied. Every start mode must report these
    // errors from Start itself.
    const sCase cases[] = {
        {dir / "missing", win32::kFileNotFound},
        {"quovane-no-such-program", win32::kFileNotFound},
        {dir / "not-executable", win32::kAccessDenied},
        {dir.Path(), win32::kAccessDenied},
    };
    for (const auto& c : cases) {
        for (auto mode : {enStart::kRunning, enStart::kSuspended, enStart::kDetached}) {
            cChildProcess child;
            EXPECT_EQ(child.Start(c.program, {}, "", mode), c.error) << c.program;
        }
    }
}

TEST(ChildProcess, ArgumentsReachTheProgramAsTheyAre) {
    cScratchDir dir;
    uint32_t exitCode = 1;
    cChildProcess child;
    // "sh" becomes $0 and the rest become $1 onwards. printf ends each argument with '|', so the
    // file shows "a b" kept whole, "$(touch x)" and ";" unexpanded, and "" as an empty field.
    ASSERT_EQ(child.Start("/bin/sh",
                          {"-c", "printf '%s|' \"$@\" > args", "sh", "a b", "$(touch x)", ";", ""},
                          dir.Path(), enStart::kRunning),
              win32::kSuccess);
    ASSERT_EQ(child.Wait(exitCode), win32::kSuccess);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadText(dir / "args"), "a b|$(touch x)|;||");
    EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST(ChildProcess, RunsInWorkingDirectory) {
    cScratchDir dir;
    uint32_t exitCode = 1;
    ASSERT_EQ(RunShell("pwd > here", exitCode, dir.Path()), win32::kSuccess);
    // The output is compared with the canonical path, so a temporary folder reached through a
    // symbolic link still matches.
    EXPECT_EQ(ReadText(dir / "here"), fs::canonical(dir.Path()).string() + "\n");

    cChildProcess child;
    // A missing working folder is reported as path not found, not as file not found.
    EXPECT_EQ(child.Start("/bin/sh", {"-c", "true"}, dir / "missing", enStart::kRunning),
              win32::kPathNotFound);
}

TEST(ChildProcess, SuspendedChildRunsOnlyWhenReleased) {
    cScratchDir dir;
    {
        cChildProcess child;
        ASSERT_EQ(child.Start("/bin/sh", {"-c", "touch ran"}, dir.Path(), enStart::kSuspended),
                  win32::kSuccess);
        EXPECT_GT(child.Pid(), 0u);
    }  // never released: ended and reaped here
    EXPECT_FALSE(fs::exists(dir / "ran"));

    cChildProcess killed;
    ASSERT_EQ(killed.Start("/bin/sh", {"-c", "touch ran"}, dir.Path(), enStart::kSuspended),
              win32::kSuccess);
    // A child killed before it is ever released never runs its script.
    killed.Kill();
    EXPECT_FALSE(fs::exists(dir / "ran"));

    cChildProcess released;
    ASSERT_EQ(
        released.Start("/bin/sh", {"-c", "touch ran; exit 3"}, dir.Path(), enStart::kSuspended),
        win32::kSuccess);
    // The script runs only after Release, and its exit 3 comes back from Wait.
    EXPECT_EQ(released.Release(), win32::kSuccess);
    uint32_t exitCode = 0;
    EXPECT_EQ(released.Wait(exitCode), win32::kSuccess);
    EXPECT_EQ(exitCode, 3u);
    EXPECT_TRUE(fs::exists(dir / "ran"));
}

TEST(ChildProcess, ReleasingAChildThatDiedRaisesNoSignal) {
    cChildProcess child;
    ASSERT_EQ(child.Start("/bin/sh", {"-c", "true"}, "", enStart::kSuspended), win32::kSuccess);
    ::kill(static_cast<pid_t>(child.Pid()), SIGKILL);
    // The child may or may not be gone when the byte is sent; either way no signal
    // ends this process and the child is reaped.
    (void)child.Release();
    uint32_t exitCode = 0;
    // Wait may fail here. When it succeeds, the exit code must show SIGKILL.
    if (child.Wait(exitCode) == win32::kSuccess) {
        EXPECT_EQ(exitCode, 128u + SIGKILL);
    }
}

TEST(ChildProcess, EnvironmentGroupAndSignalMaskAsAsked) {
    cScratchDir dir;
    ::setenv("QUOVANE_FROM_CALLER", "leaked", 1);
    cChildProcess child;
    // The given list replaces the whole environment, so a variable set in the caller just before
    // Start must not appear.
    child.SetEnvironment({"ONLY=this"});
    child.SetOwnProcessGroup(true);
    ASSERT_EQ(
        child.Start("/bin/sh",
                    {"-c", "env > env.txt; ps -o pgid= -p $$ > group; ps -o pid= -p $$ > pid"},
                    dir.Path(), enStart::kRunning),
        win32::kSuccess);
    uint32_t exitCode = 1;
    ASSERT_EQ(child.Wait(exitCode), win32::kSuccess);
    ::unsetenv("QUOVANE_FROM_CALLER");
    const std::string environment = ReadText(dir / "env.txt");
    EXPECT_NE(environment.find("ONLY=this"), std::string::npos) << environment;
    EXPECT_EQ(environment.find("QUOVANE_FROM_CALLER"), std::string::npos) << environment;
    // The group check runs only when ps wrote a process number.
    if (fs::exists(dir / "group") && !ReadText(dir / "pid").empty()) {
        // Its own group: the group's number is its own process number.
        EXPECT_EQ(std::stoi(ReadText(dir / "group")), std::stoi(ReadText(dir / "pid")));
    }

    // A held signal stays held in the program when asked, so SIGINT does not end it.
    sigset_t held, previous;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    ::sigprocmask(SIG_BLOCK, &held, &previous);
    // SIGINT is blocked in this process. With keep true, the child inherits the block, its own
    // kill -INT stays pending and it exits 7. With keep false, the signal ends it, giving 128 + 2.
    for (bool keep : {true, false}) {
        cChildProcess program;
        program.SetKeepSignalMask(keep);
        ASSERT_EQ(program.Start("/bin/sh", {"-c", "kill -INT $$; exit 7"}, "", enStart::kRunning),
                  win32::kSuccess);
        ASSERT_EQ(program.Wait(exitCode), win32::kSuccess);
        EXPECT_EQ(exitCode, keep ? 7u : 128u + SIGINT) << keep;
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

TEST(ChildProcess, AnEmptyPathEntryIsNotTheWorkingFolder) {
    cScratchDir dir;
    WriteText(dir / "quovane-here", "#!/bin/sh\nexit 0\n");
    // owner_all makes the script executable, so a not-found result can come only from the lookup.
    fs::permissions(dir / "quovane-here", fs::perms::owner_all);
    const std::string cwd = fs::current_path();
    fs::current_path(dir.Path());
    // PATH starts and ends with an empty entry, while the program sits only in the current folder.
    // The lookup must not treat an empty entry as that folder.
    cEnvOverride path("PATH", ":/usr/bin:/bin:");
    cChildProcess child;
    EXPECT_EQ(child.Start("quovane-here", {}, "", enStart::kRunning), win32::kFileNotFound);
    fs::current_path(cwd);
}

// Only the descriptor handed over stays open in the program; every other one the
// caller opened is closed on exec, as it was opened.
TEST(ChildProcess, OnlyTheHandedOverDescriptorReachesTheProgram) {
    cScratchDir dir;
    WriteText(dir / "handed", "handed over");
    WriteText(dir / "kept", "kept back");
    const int handed = ::open((dir / "handed").c_str(), O_RDONLY | O_CLOEXEC);
    const int kept = ::open((dir / "kept").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(handed, 0);
    ASSERT_GE(kept, 0);
    struct sCase {
        int fd;
        uint32_t exitCode;
    };
    // For the handed-over descriptor, cat reads the file and exits 0. The kept one was closed on
    // exec, so cat fails with exit 1.
    for (const sCase c : {sCase{handed, 0}, sCase{kept, 1}}) {
        cChildProcess child;
        child.SetHandedOverFd(handed);
        // cat opens /proc/self/fd/N as its own descriptor N.
        ASSERT_EQ(child.Start("/bin/cat", {"/proc/self/fd/" + std::to_string(c.fd)}, std::string(),
                              enStart::kRunning),
                  win32::kSuccess);
        uint32_t exitCode = 12345;
        ASSERT_EQ(child.Wait(exitCode), win32::kSuccess);
        EXPECT_EQ(exitCode, c.exitCode) << "descriptor " << c.fd;
    }
    EXPECT_EQ(::fcntl(handed, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << "the caller's flag changed";
    ::close(handed);
    ::close(kept);
}

TEST(ChildProcess, DetachedChildRunsOnItsOwn) {
    cScratchDir dir;
    {
        cChildProcess child;
        // The script writes out.tmp and then moves it, so out appears only once it is complete and
        // the read below never sees a partial file.
        ASSERT_EQ(child.Start("/bin/sh", {"-c", "echo done > out.tmp && mv out.tmp out"},
                              dir.Path(), enStart::kDetached),
                  win32::kSuccess);
    }
    // The program outlives the object; wait for its file, with a generous limit.
    for (int i = 0; i < 1000 && !fs::exists(dir / "out"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // After at most 1000 waits of 10 ms, ten seconds in all, out must hold the script's line.
    EXPECT_EQ(ReadText(dir / "out"), "done\n");
}

}  // namespace

// quovane-cli write and the helpers it starts: a signal meant for the program does not
// reach a helper that is changing the stick.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/cChildProcess.h"
#include "tests/drives/FakeSystem.h"
#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"

namespace fs = std::filesystem;

namespace {

// Ctrl-C in the terminal reaches the job (the CLI's process group), never the helper
// that formats the stick: the helper runs to its end, and the stick is not left
// unmounted with its folder open to writes.
TEST(CliWriteHelpers, CtrlCDuringFormattingLeavesTheHelperRunningToItsEnd) {
    const std::string cli = std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli";
    if (!fs::exists(cli)) GTEST_SKIP() << "quovane-cli is not built";
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    cScratchDir dir;
    cFakeSystem machine;
    const std::string root = dir / "stick";
    cTmpfsMount stick(root, "1M");
    if (!stick.Mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here";
    // NTFS as the desktop mounted it, so that the job formats it first.
    machine.AddDisk({.name = "sdb", .sectors = 4096, .partitions = {2048}});
    machine.Mount("sdb1", root, "/", "ntfs3");
    const std::string log = dir / "mkfs.log";
    const std::string go = dir / "go";
    WriteText(dir / "mkfs", "#!/bin/sh\necho started >> '" + log + "'\nwhile [ ! -e '" + go +
                                "' ]; do sleep 0.05; done\necho finished >> '" + log + "'\n");
    fs::permissions(dir / "mkfs", fs::perms::owner_all);
    cEnvOverride mkfs{"QUOVANE_MKFS", dir / "mkfs"};
    cEnvOverride product{"QUOVANE_PRODUCT_DIR", QUOVANE_TEST_PRODUCT_DIR};
    WriteText(dir / "image.iso", std::string(2048 * 20, '\0'));

    platform::cChildProcess job;
    job.SetOwnProcessGroup(true);  // as a shell starts a command: a group of its own
    ASSERT_EQ(job.Start(cli, {"write", dir / "image.iso", root, "--yes"}, "",
                        platform::cChildProcess::enStart::kRunning),
              0u);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadText(log).empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(ReadText(log), "started\n") << "formatting never began";
    // What the terminal does on Ctrl-C: SIGINT to the foreground process group.
    ASSERT_EQ(::kill(-static_cast<pid_t>(job.Pid()), SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WriteText(go, "");
    uint32_t exitCode = 0;
    ASSERT_EQ(job.Wait(exitCode), 0u);

    EXPECT_EQ(ReadText(log), "started\nfinished\n") << "the formatting tool was cut short";
    EXPECT_EQ(exitCode, 1u) << "the program did not end the job itself";
    // vfat cannot be mounted back on these machines: the helper went on to lock the
    // folder, rather than leave it an empty folder of the system disk.
    std::FILE* file = std::fopen((root + "/written").c_str(), "w");
    const int error = errno;
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(error, EROFS);
    if (file) std::fclose(file);
}

}  // namespace

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/drives/FakeSystem.h"

extern char** environ;

namespace {

struct sRun { int exitCode = -1; std::string out; };

// Runs quovane-cli with the given arguments in this process's environment.
sRun RunCli(const char* command) {
    std::string program = std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli";
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char* argv[] = {program.data(), const_cast<char*>(command), nullptr};
    pid_t pid = 0;
    int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    sRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    if (spawned != 0) return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool CliBuilt() {
    return std::filesystem::exists(std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli");
}

TEST(CliDrives, PrintsOneItemLinePerDriveInListOrder) {
    if (!CliBuilt()) GTEST_SKIP() << "quovane-cli is not built";
    cFakeSystem sys;
    sys.AddDisk({.name = "sdb", .vendor = "Kingston", .model = "DataTraveler 3.0",
                 .sectors = 15728640, .partitions = {15728640}});
    sys.AddDisk({.name = "sdc", .vendor = "", .model = "", .sectors = 4096, .partitions = {3072}});
    sys.Mount("sdb1", "/media/user/ZETA STICK");
    sys.Mount("sdc1", "/media/user/ALPHA");
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    sRun run = RunCli("drives");
    ::unsetenv("LC_ALL");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "/media/user/ALPHA/ ( ) (1.5 Mo)\n"
              "/media/user/ZETA STICK/ (Kingston DataTraveler 3.0) (7.5 Go)\n");
}

TEST(CliDrives, PrintsNothingWithoutDrives) {
    if (!CliBuilt()) GTEST_SKIP() << "quovane-cli is not built";
    cFakeSystem sys;
    sRun run = RunCli("drives");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
}

}  // namespace

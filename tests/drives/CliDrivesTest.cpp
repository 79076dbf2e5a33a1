#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/drives/FakeSystem.h"
#include "tests/support/ToolProcess.h"

namespace {

struct sRun {
    int exitCode = -1;
    std::string out;
};

// Runs quovane-cli with the given arguments in this process's environment.
sRun RunCli(const char* command) {
    sRun run;
    run.exitCode =
        toolprocess::Capture({std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli", command}, run.out);
    return run;
}

bool CliBuilt() {
    return std::filesystem::exists(std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli");
}

TEST(CliDrives, PrintsOneItemLinePerDriveInListOrder) {
    if (!CliBuilt()) GTEST_SKIP() << "quovane-cli is not built";
    cFakeSystem sys;
    sys.AddDisk({.name = "sdb",
                 .vendor = "Kingston",
                 .model = "DataTraveler 3.0",
                 .sectors = 15728640,
                 .partitions = {15728640}});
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

// The drive search needs no rights: an ordinary user (nobody) sees the stick of a
// made-up machine, though it may open neither the device nor anything of root's.
TEST(CliDrives, ListsTheStickForAnOrdinaryUser) {
    if (!CliBuilt()) GTEST_SKIP() << "quovane-cli is not built";
    if (::geteuid() != 0) GTEST_SKIP() << "changing to another user needs root";
    const std::string setpriv = toolprocess::FindTool("setpriv");
    if (setpriv.empty()) GTEST_SKIP() << "setpriv is not installed";
    cFakeSystem sys;
    sys.AddDisk({.name = "sda",
                 .bus = cFakeSystem::enBus::kSata,
                 .removable = false,
                 .sectors = 2000000,
                 .partitions = {1999000}});
    sys.Mount("sda1", "/");
    sys.AddDisk({.name = "sdb",
                 .vendor = "Kingston",
                 .model = "DataTraveler 3.0",
                 .sectors = 15728640,
                 .partitions = {15728640}});
    sys.Mount("sdb1", "/media/user/STICK");
    // The device nodes belong to root and may not be opened by anybody else.
    for (const char* node : {"sda", "sda1", "sdb", "sdb1"})
        std::filesystem::permissions(
            sys.Folder() / "dev" / node,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A copy of the program where the user may run it, wherever the build tree lies.
    const std::string cli = (sys.Folder() / "quovane-cli").string();
    std::filesystem::copy_file(std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli", cli);
    std::filesystem::permissions(
        cli, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                 std::filesystem::perms::others_exec);
    ::setenv("LC_ALL", "C", 1);
    std::string out;
    const int exitCode = toolprocess::Capture(
        {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", cli, "drives"}, out);
    ::unsetenv("LC_ALL");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(out, "/media/user/STICK/ (Kingston DataTraveler 3.0) (7.5 GB)\n");
}

TEST(CliDrives, PrintsNothingWithoutDrives) {
    if (!CliBuilt()) GTEST_SKIP() << "quovane-cli is not built";
    cFakeSystem sys;
    sRun run = RunCli("drives");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
}

}  // namespace

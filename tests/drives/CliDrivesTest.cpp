#include <gtest/gtest.h>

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

TEST(CliDrives, PrintsNothingWithoutDrives) {
    if (!CliBuilt()) GTEST_SKIP() << "quovane-cli is not built";
    cFakeSystem sys;
    sRun run = RunCli("drives");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"
#include "tests/support/ToolProcess.h"

namespace fs = std::filesystem;

namespace {

struct sCliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliWrite : public ::testing::Test {
protected:
    cScratchDir dir;
    const std::string cli = std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli";

    void SetUp() override {
        if (!fs::exists(cli)) GTEST_SKIP() << "quovane-cli is not built";
    }

    sCliRun Write(const std::vector<std::string>& arguments) {
        toolprocess::sStreams streams;
        streams.output = dir / "out.txt";
        streams.errors = dir / "err.txt";
        std::vector<std::string> argv{cli, "write"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        toolprocess::cTool tool(argv, streams);
        const int exitCode = tool.Wait();
        return {exitCode, ReadText(streams.output), ReadText(streams.errors)};
    }
};

TEST_F(CliWrite, CommandLinesThatDoNotFit) {
    const std::vector<std::vector<std::string>> cases = {{},
                                                         {"image.iso"},
                                                         {"image.iso", "/media/stick", "extra"},
                                                         {"", "/media/stick"},
                                                         {"image.iso", ""}};
    for (const std::vector<std::string>& arguments : cases) {
        std::string shown;
        for (const std::string& argument : arguments) shown += "[" + argument + "]";
        const sCliRun run = Write(arguments);
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_NE(run.err.find("usage: quovane-cli write IMAGE ROOT [--yes]"), std::string::npos)
            << shown;
        EXPECT_TRUE(run.out.empty()) << shown;
    }
}

// A folder that the drive list does not offer is never written: it could lie on the
// system's own disk.
TEST_F(CliWrite, RefusesARootThatIsNotAListedDrive) {
    cFakeMounts mounts{dir / "system"};
    const std::string folder = dir / "folder";
    fs::create_directories(folder);
    const sCliRun run = Write({dir / "image.iso", folder, "--yes"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.rfind("failed: 0x80000046 ", 0), 0u) << run.out;
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(run.err.find("progress:"), std::string::npos);
}

}  // namespace

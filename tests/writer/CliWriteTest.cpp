#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"
#include "tests/writer/LiveImageFixture.h"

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

    sCliRun Write(const std::string& arguments) {
        const std::string out = dir / "out.txt";
        const std::string err = dir / "err.txt";
        const int status = std::system((liveimage::Quote(cli) + " write " + arguments + " > " + liveimage::Quote(out) +
                                        " 2> " + liveimage::Quote(err))
                                           .c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
    }
};

TEST_F(CliWrite, CommandLinesThatDoNotFit) {
    for (const char* arguments : {"", "image.iso", "image.iso /media/stick extra", "'' /media/stick",
                                  "image.iso ''"}) {
        const sCliRun run = Write(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.err.find("usage: quovane-cli write IMAGE ROOT [--yes]"), std::string::npos) << arguments;
        EXPECT_TRUE(run.out.empty()) << arguments;
    }
}

// A folder that the drive list does not offer is never written: it could lie on the
// system's own disk.
TEST_F(CliWrite, RefusesARootThatIsNotAListedDrive) {
    cFakeMounts mounts{dir / "system"};
    const std::string folder = dir / "folder";
    fs::create_directories(folder);
    const sCliRun run = Write(liveimage::Quote(dir / "image.iso") + " " + liveimage::Quote(folder) + " --yes");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.rfind("failed: 0x80000046 ", 0), 0u) << run.out;
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(run.err.find("progress:"), std::string::npos);
}

}  // namespace

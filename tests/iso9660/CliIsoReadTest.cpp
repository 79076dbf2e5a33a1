// quovane-cli iso list / iso extract, run as a user would run them.
#include <gtest/gtest.h>

#include "IsoReadFixtures.h"

namespace {

using namespace isotest;

// The path is built from QUOVANE_PRODUCT_DIR, and SetUp skips every test when no binary is at that
// path.
const std::string kCli = std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli";

class CliIsoRead : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("xorriso")) GTEST_SKIP() << "xorriso is not installed";
        if (!fs::exists(kCli)) GTEST_SKIP() << "quovane-cli is not built";
        // The tree holds a file in a subfolder, a file one byte longer than a 2048-byte sector,
        // and an empty folder, because MakeTree turns an entry ending in "/" into a directory.
        m_image = MakeIso(m_dir, "cli.iso",
                          {{"b/c.txt", "hello"}, {"a.bin", std::string(2049, 'a')}, {"e/", ""}},
                          {"xorriso", "-as", "mkisofs", "-J"});
        ASSERT_FALSE(m_image.empty());
    }
    cTempDir m_dir;
    std::string m_image;
};

TEST_F(CliIsoRead, ListsEveryNodeDepthFirst) {
    std::string out;
    EXPECT_EQ(RunTool({kCli, "iso", "list", m_image}, &out), 0);
    // Files are printed with a tab and their size, folders with a trailing slash, and "a.bin"
    // comes before the "b/" subtree.
    EXPECT_EQ(out, "a.bin\t2049\nb/\nb/c.txt\t5\ne/\n");
    // A missing image and an image of 40 sectors of junk both exit with 2, and the junk case
    // prints nothing on standard output.
    EXPECT_EQ(RunTool({kCli, "iso", "list", m_dir / "missing.iso"}, &out), 2);
    WriteFile(m_dir / "junk.iso", std::string(40 * 2048, 'j'));
    EXPECT_EQ(RunTool({kCli, "iso", "list", m_dir / "junk.iso"}, &out), 2);
    EXPECT_EQ(out, "");
}

TEST_F(CliIsoRead, ListingThatCannotBeWrittenFails) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Every write to /dev/full fails, so the test expects exit code 1 when the listing cannot be
    // written.
    EXPECT_EQ(RunToolWritingTo({kCli, "iso", "list", m_image}, "/dev/full"), 1);
}

TEST_F(CliIsoRead, ExtractExitCodes) {
    const std::string file = m_dir / "c.txt";
    EXPECT_EQ(RunTool({kCli, "iso", "extract", m_image, "b/c.txt", file}), 0);
    EXPECT_EQ(ReadFile(file), "hello");
    // The second extract targets a file that now exists, so without --overwrite it exits 17; with
    // --overwrite a leading "/" on the ISO path is also accepted.
    EXPECT_EQ(RunTool({kCli, "iso", "extract", m_image, "b/c.txt", file}), 17);
    EXPECT_EQ(RunTool({kCli, "iso", "extract", m_image, "/b/c.txt", file, "--overwrite"}), 0);
    EXPECT_EQ(RunTool({kCli, "iso", "extract", m_image, "nothere", file}), 1);

    const fs::path dir = m_dir.Path() / "tree";
    fs::create_directory(dir);
    // An empty ISO path extracts the whole tree. Running it again over the folders it just made
    // exits 17, and a target folder that does not exist exits 1.
    EXPECT_EQ(RunTool({kCli, "iso", "extract", m_image, "", dir.string()}), 0);
    EXPECT_EQ(ReadFile(dir / "b" / "c.txt"), "hello");
    EXPECT_TRUE(fs::is_directory(dir / "e"));
    EXPECT_EQ(RunTool({kCli, "iso", "extract", m_image, "", dir.string()}), 17);
    EXPECT_EQ(RunTool({kCli, "iso", "extract", m_image, "b", (m_dir.Path() / "absent").string()}),
              1);
}

}  // namespace

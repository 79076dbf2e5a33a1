/*
 * Checks whether a stick root holds what a finished job leaves there (the liveusb marker,
 * brisolt/help, brisolt/grub.exe and syslinux.cfg), both through cBrisoltDiskMgrImpl::IsBrisoltUSB
 * and through the exit code of the quovane-cli check command. MakeFinishedStick builds that state,
 * and each test then takes one thing away or changes it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/ScratchDir.h"
#include "tests/support/ToolProcess.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

namespace fs = std::filesystem;

namespace {

// What a finished job leaves on the stick, as far as the check looks.
void MakeFinishedStick(const std::string& root) {
    // Creating brisolt/help also creates brisolt, which the grub.exe write at the next lines needs
    // as its parent.
    fs::create_directories(root + "/brisolt/help");
    WriteText(root + "/liveusb", "");
    WriteText(root + "/brisolt/grub.exe", "memdisk");
    WriteText(root + "/syslinux.cfg", "DEFAULT usb\n");
}

TEST(IsBrisoltUSB, FinishedStickWithOrWithoutTrailingSlash) {
    cScratchDir dir;
    // A mount point may itself contain the marker's old name.
    for (const std::string& root : {dir / "stick", dir / "livecd-stick"}) {
        MakeFinishedStick(root);
        cBrisoltDiskMgrImpl writer;
        EXPECT_EQ(writer.IsBrisoltUSB(root + "/"), kResultOk) << root;
        EXPECT_EQ(writer.IsBrisoltUSB(root), kResultOk) << root;
    }
}

TEST(IsBrisoltUSB, EachMissingItemIsReported) {
    const char* const items[] = {"liveusb", "brisolt/help", "brisolt/grub.exe", "syslinux.cfg"};
    for (const char* item : items) {
        // A fresh scratch folder for each item, so that only one item is missing in each round.
        cScratchDir dir;
        const std::string root = dir / "stick";
        MakeFinishedStick(root);
        // remove_all covers both the help folder and the plain files.
        fs::remove_all(root + "/" + item);
        cBrisoltDiskMgrImpl writer;
        EXPECT_EQ(writer.IsBrisoltUSB(root + "/"), kResultItemMissing) << item;
        EXPECT_EQ(writer.IsBrisoltUSB(root), kResultItemMissing) << item;
    }
}

TEST(IsBrisoltUSB, StickStoppedBeforeTheRename) {
    cScratchDir dir;
    const std::string root = dir / "stick";
    MakeFinishedStick(root);
    fs::rename(root + "/liveusb", root + "/livecd");
    cBrisoltDiskMgrImpl writer;
    EXPECT_EQ(writer.IsBrisoltUSB(root + "/"), kResultItemMissing);
    EXPECT_TRUE(fs::exists(root + "/livecd"));  // the check only reads

    cBrisoltDiskMgrImpl other;
    // A root that does not exist at all gives the same missing-item result, not a separate code.
    EXPECT_EQ(other.IsBrisoltUSB(dir / "nothing-here/"), kResultItemMissing);
}

TEST(CheckCommand, ExitCodeSaysWhetherTheStickIsFinished) {
    const std::string cli = std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli";
    if (!fs::exists(cli)) GTEST_SKIP() << "quovane-cli not built";
    cScratchDir dir;
    const std::string root = dir / "stick";
    MakeFinishedStick(root);
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), cli);
        return toolprocess::Run(args);
    };
    // The exit code is 0 for a finished stick, 1 once an item is gone, and 2 when the argument
    // count is not exactly one.
    EXPECT_EQ(run({"check", root + "/"}), 0);
    fs::remove(root + "/syslinux.cfg");
    EXPECT_EQ(run({"check", root + "/"}), 1);
    EXPECT_EQ(run({"check"}), 2);
    EXPECT_EQ(run({"check", "a", "b"}), 2);
}

}  // namespace

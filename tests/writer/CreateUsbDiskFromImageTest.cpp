// The whole job on a real image, with only the drive's formatting check and the boot
// loader stood in (they need a real stick).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"
#include "tests/writer/DiskFixture.h"
#include "tests/writer/LiveImageFixture.h"
#include "tests/writer/RecordingHooks.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;

namespace {

// Runs the whole job on a generated live image. The stick root is mounted from partition 1 of the
// MBR disk file dev/sdc, and TMPDIR, QUOVANE_DEV and QUOVANE_PRODUCT_DIR point at the scratch
// directories.
class CreateUsbDiskFromImage : public ::testing::Test {
protected:
    cScratchDir dir;
    // These members are initialised in declaration order and each calls Made, which needs dir, so
    // dir has to stay declared above them.
    cEnvOverride tmp{"TMPDIR", Made("tmp")};
    cEnvOverride dev{"QUOVANE_DEV", Made("dev")};
    cEnvOverride product{"QUOVANE_PRODUCT_DIR", QUOVANE_TEST_PRODUCT_DIR};
    const std::string root = Made("stick") + "/";
    const std::string image = dir / "rescue.iso";
    cFakeMounts mounts{Made("system")};
    cRecordingHooks hooks;
    cRecordingProxy proxy;
    cScriptedDiskMgr writer;

    void SetUp() override {
        if (const std::string missing = liveimage::MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(liveimage::MakeLiveImage(dir.Path(), image));
        MakeMbrDisk(dir / "dev/sdc", 0x00, 0x80);
        mounts.Mount(root, mounts.AddDevice("sdc", 1));
        // Unlike in CreateUsbDiskTest, ProcessUsbIso is in this list, so the small image is really
        // rebuilt.
        writer.real = {"ActivatePartition", "CheckFreeSpace", "CopyImageToTemp",
                       "CopyWithProgress",  "ProcessUsbIso",  "CopyImageToDrive",
                       "RenameLiveMarker"};
    }

    std::string Made(const std::string& name) {
        fs::create_directories(dir / name);
        return dir / name;
    }
};

TEST_F(CreateUsbDiskFromImage, LeavesAFinishedStick) {
    uint8_t stop = 0;
    int32_t detail = 0;
    ASSERT_EQ(writer.CreateUsbDisk(image, root, 2, &proxy, &detail, &stop), kResultOk);

    std::vector<std::string> onStick;
    // Sorting the relative paths of everything on the stick means any leftover, such as livecd or
    // a stray temporary file, fails the comparison.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        onStick.push_back(fs::relative(entry.path(), root).string());
    std::sort(onStick.begin(), onStick.end());
    const std::vector<std::string> expected = {
        "brisolt",
        "brisolt/brisolt.iso",
        "brisolt/brisoltusb.iso",
        "brisolt/grub.exe",
        "brisolt/help",
        "brisolt/help/index.html",
        "brisolt/help/pages",
        "brisolt/help/pages/usage.txt",
        "liveusb",
        "syslinux.cfg",
    };
    EXPECT_EQ(onStick, expected);
    // The live marker has been renamed to liveusb and keeps its content.
    EXPECT_EQ(ReadText(root + "liveusb"), "live system marker\n");
    EXPECT_EQ(ReadText(root + "brisolt/brisolt.iso"), ReadText(image));
    EXPECT_EQ(writer.IsBrisoltUSB(root), kResultOk);
    // Byte 446 is the boot indicator of the first MBR partition entry, now 0x80 (active).
    EXPECT_EQ(ReadText(dir / "dev/sdc")[446], '\x80');
    // The temporary image has been deleted from TMPDIR.
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));

    const std::string small = root + "brisolt/brisoltusb.iso";
    // The rebuilt image is smaller than the original, and its listing keeps isolinux.bin but has
    // no livecd or brisolt entries.
    EXPECT_LT(fs::file_size(small), fs::file_size(image));
    const std::string listing = liveimage::ListImage(small, dir.Path());
    EXPECT_NE(listing.find("isolinux.bin"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("livecd"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("brisolt"), std::string::npos) << listing;
    // The exact text of the boot config that the rebuild writes into the small image is compared.
    EXPECT_EQ(liveimage::ExtractFromImage(small, "/boot/grub/cfg/boot_from_hard.cfg", dir.Path()),
              "set timeout=0\nroot (hd1)\nchainloader +1\n");

    // The rewrite reports inside 7..15 after its 20, then the copies go on from 20.
    const auto& p = proxy.progress;
    // Because the value after 20 drops back into 7..15, the sequence here is not sorted, unlike
    // the run without a real rebuild in CreateUsbDiskTest.
    const auto rebuild = std::find(p.begin(), p.end(), 20);
    ASSERT_NE(rebuild, p.end());
    EXPECT_EQ(p.front(), 3);
    EXPECT_GE(*(rebuild + 1), 7);
    EXPECT_LE(*(rebuild + 1), 15);
    EXPECT_NE(std::find(rebuild, p.end(), 15), p.end());
    // The last two reports are 97 and then 100.
    EXPECT_EQ(p[p.size() - 2], 97);
    EXPECT_EQ(p.back(), 100);
}

}  // namespace

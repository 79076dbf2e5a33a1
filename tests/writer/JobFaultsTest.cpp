// The whole job against what goes wrong: a stop at every stage, each stage failing, the
// hooks failing, a full stick, a read-only stick, files missing beside the program, a
// damaged image, a stick that holds a finished stick or files of its own. Whatever the
// job did not finish, the stick is left exactly as it was before (its listing with sizes
// compared), as is its disk's boot sector, and the temporary folder is empty.
//
// Every stage is the real one, on a made-up machine: a size-limited tmpfs is the stick,
// mounted (as the mount table tells it) from the first partition of a disk file; a
// stand-in takes the boot-loader helper's place.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/support/ToolProcess.h"
#include "tests/writer/DiskFixture.h"
#include "tests/writer/LiveImageFixture.h"
#include "tests/writer/RecordingHooks.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/StickListing.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kFreeSpaceMargin = 1054993;

class JobFaults : public ::testing::Test {
protected:
    cScratchDir dir;
    cEnvOverride tmp{"TMPDIR", Made("tmp")};
    cEnvOverride dev{"QUOVANE_DEV", Made("dev")};
    cEnvOverride productDir{"QUOVANE_PRODUCT_DIR", Made("product")};
    const std::string product = dir / "product";
    const std::string root = dir / "stick/";
    const std::string image = dir / "rescue.iso";
    const std::string disk = dir / "dev/sdc";
    cTmpfsMount stick{dir / "stick", "32m"};
    cFakeMounts mounts{Made("system")};

    void SetUp() override {
        if (!stick.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs as the stick";
        if (const std::string missing = liveimage::MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        // The rebuilt image keeps 6 MiB: more than the margin the space check adds to the
        // image, so that a stick with just that much room fills up during a copy, and
        // more than one chunk of a copy, so that a copy can be stopped half-way.
        ASSERT_TRUE(liveimage::MakeLiveImage(dir.Path(), image, {.keptBytes = 6u << 20}));
        mounts.Mount(root, mounts.AddDevice("sdc", 1));
        StockProduct();
    }

    std::string Made(const std::string& name) {
        fs::create_directories(dir / name);
        return dir / name;
    }

    void StockProduct() {
        for (const char* file : {"grub.exe", "syslinux.cfg"})
            fs::copy_file(std::string(QUOVANE_PRODUCT_DIR) + "/" + file, product + "/" + file,
                          fs::copy_options::overwrite_existing);
        WriteText(product + "/quovane-syslinux", "#!/bin/sh\nexit 0\n");
        fs::permissions(product + "/quovane-syslinux", fs::perms::owner_all);
        // The active flag is written by the helper itself, built to reach the made-up disk.
        fs::copy_file(std::string(QUOVANE_TEST_PRODUCT_DIR) + "/quovane-activate",
                      product + "/quovane-activate", fs::copy_options::overwrite_existing);
    }

    void EmptyStick() {
        toolprocess::Run({"mount", "-o", "remount,rw", dir / "stick"});
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    }

    // A file of the user's that leaves just enough room for the space check, not for
    // the job.
    void FillStick() {
        uint64_t available = 0;
        const fs::space_info space = fs::space(root);
        available = space.available;
        const uint64_t wanted = fs::file_size(image) + kFreeSpaceMargin + (64u << 10);
        WriteText(root + "filler.bin", std::string(available - wanted, 'F'));
    }

    uint32_t RunJob(cScriptedDiskMgr& writer, cRecordingProxy& proxy, uint8_t& stop) {
        writer.real = {"CheckAndFormatDrive", "ActivatePartition", "CheckFreeSpace",
                       "CopyImageToTemp",     "CopyWithProgress",  "ProcessUsbIso",
                       "CopyImageToDrive",    "RenameLiveMarker",  "InstallBootLoader"};
        int32_t detail = 0;
        return writer.CreateUsbDisk(image, root, 2, &proxy, &detail, &stop);
    }

    void FinishedStick() {
        cRecordingHooks hooks;
        cScriptedDiskMgr writer;
        cRecordingProxy proxy;
        proxy.processStartedAnswer = 1;
        uint8_t stop = 0;
        ASSERT_EQ(RunJob(writer, proxy, stop), kResultOk);
    }
};

struct sFault {
    const char* what = "";
    uint32_t result = 0;
    std::function<void()> prepare = [] {};
    const char* stopAtStage = nullptr;
    int32_t stopAtProgress = -1;  // the stop byte is set at the first report of this or more
    const char* failingStage = nullptr;
    std::string failingCall = "";  // the start of a hook call's log line
    uint32_t callResult = 0;       // what that call returns; 0: the job's result
    uint32_t overwriteAnswer = 0;
    uint32_t processStartedAnswer = 1;
    std::function<void()> onFreeSpace = nullptr;
    uint32_t freeSpaceAnswer = 0;
    bool finishes = false;  // the job succeeds (and the stick is a finished one)
};

TEST_F(JobFaults, TheStickStaysAsItWas) {
    const sFault faults[] = {
        // A stop at each stage, and inside the long ones.
        {.what = "stop: drive check",
         .result = kResultCancelled,
         .stopAtStage = "CheckAndFormatDrive"},
        {.what = "stop: active flag",
         .result = kResultCancelled,
         .stopAtStage = "ActivatePartition"},
        {.what = "stop: free space", .result = kResultCancelled, .stopAtStage = "CheckFreeSpace"},
        {.what = "stop: temporary copy",
         .result = kResultCancelled,
         .stopAtStage = "CopyImageToTemp"},
        {.what = "stop: extraction", .result = kResultCancelled, .stopAtStage = "ProcessUsbIso"},
        {.what = "stop: rebuild", .result = kResultCancelled, .stopAtProgress = 20},
        {.what = "stop: copies to the stick",
         .result = kResultCancelled,
         .stopAtStage = "CopyImageToDrive"},
        {.what = "stop: chosen image half-way", .result = kResultCancelled, .stopAtProgress = 60},
        {.what = "stop: marker rename",
         .result = kResultCancelled,
         .stopAtStage = "RenameLiveMarker"},
        {.what = "stop: boot loader",
         .result = kResultCancelled,
         .stopAtStage = "InstallBootLoader"},
        // Each stage failing.
        {.what = "fails: drive check",
         .result = kResultGeneral,
         .failingStage = "CheckAndFormatDrive"},
        {.what = "fails: active flag",
         .result = kResultGeneral,
         .failingStage = "ActivatePartition"},
        {.what = "fails: free space", .result = kResultGeneral, .failingStage = "CheckFreeSpace"},
        {.what = "fails: temporary copy",
         .result = kResultGeneral,
         .failingStage = "CopyImageToTemp"},
        {.what = "fails: extraction and rebuild",
         .result = kResultRebuildFailed,
         .failingStage = "ProcessUsbIso"},
        {.what = "fails: copies to the stick",
         .result = kResultDiskFull,
         .failingStage = "CopyImageToDrive"},
        {.what = "fails: marker rename",
         .result = kResultExists,
         .failingStage = "RenameLiveMarker"},
        {.what = "fails: boot loader",
         .result = kResultGeneral,
         .failingStage = "InstallBootLoader"},
        // The hooks failing under the stages.
        {.what = "hook: temporary image", .result = kResultAccessDenied, .failingCall = "temp"},
        {.what = "hook: folder brisolt",
         .result = kResultAccessDenied,
         .failingCall = "mkdirs " + root + "brisolt"},
        // Inside the extracted tree any failure leaves the row not done.
        {.what = "hook: folder in help",
         .result = kResultGeneral,
         .failingCall = "mkdirs " + root + "brisolt/help/pages",
         .callResult = kResultWriteProtected},
        {.what = "hook: product file",
         .result = kResultDiskFull,
         .failingCall = "copy " + product + "/syslinux.cfg"},
        {.what = "hook: marker rename",
         .result = kResultSharingViolation,
         .failingCall = "move " + root + "livecd"},
        // What the stick or the program's folder holds, or lacks.
        {.what = "full stick, space not made",
         .result = kResultCancelled,
         .prepare = [this] { FillStick(); }},
        {.what = "read-only stick",
         .result = kResultGeneral,
         .prepare =
             [this] {
                 toolprocess::Run({"mount", "-o", "remount,ro", dir / "stick"});
             }},
        {.what = "no grub.exe",
         .result = kResultNotFound,
         .prepare = [this] { fs::remove(product + "/grub.exe"); }},
        {.what = "no syslinux.cfg",
         .result = kResultNotFound,
         .prepare = [this] { fs::remove(product + "/syslinux.cfg"); }},
        {.what = "no installer",
         .result = kResultNotFound,
         .prepare = [this] { fs::remove(product + "/quovane-syslinux"); }},
        {.what = "installer not let run", .result = kResultCancelled, .processStartedAnswer = 0},
        {.what = "not an image",
         .result = kResultOpenImageFailed,
         .prepare = [this] { WriteText(image, std::string(1u << 20, 'x')); }},
        {.what = "image cut short",
         .result = kResultGeneral,
         .prepare = [this] { fs::resize_file(image, fs::file_size(image) / 2); }},
        {.what = "a finished stick, overwrite declined",
         .result = kResultCancelled,
         .prepare = [this] { FinishedStick(); }},
        {.what = "files of its own, boot loader fails",
         .result = kResultGeneral,
         .prepare =
             [this] {
                 WriteText(root + "notes.txt", "kept\n");
                 fs::create_directories(root + "brisolt/mine");
                 WriteText(root + "brisolt/mine/a.txt", "mine\n");
                 WriteText(root + "syslinux.cfg.old", "earlier\n");
             },
         .failingStage = "InstallBootLoader"},
        // The two that end well.
        {.what = "full stick, space made",
         .result = kResultOk,
         .prepare = [this] { FillStick(); },
         .onFreeSpace = [this] { fs::remove(root + "filler.bin"); },
         .freeSpaceAnswer = iBrisoltDiskMgr::kAnswerOk,
         .finishes = true},
        {.what = "a finished stick, overwrite allowed",
         .result = kResultOk,
         .prepare = [this] { FinishedStick(); },
         .overwriteAnswer = iBrisoltDiskMgr::kAnswerYes,
         .finishes = true},
    };
    const std::string wholeImage = ReadText(image);
    for (const sFault& f : faults) {
        EmptyStick();
        StockProduct();
        WriteText(image, wholeImage);
        MakeMbrDisk(disk, 0x00, 0x00);
        f.prepare();
        const std::string before = StickListing(root);
        const std::string sectorBefore = ReadText(disk).substr(0, 512);

        cRecordingHooks hooks;
        if (!f.failingCall.empty())
            cRecordingHooks::Failures().push_back(
                {f.failingCall, f.callResult ? f.callResult : f.result});
        cScriptedDiskMgr writer;
        cRecordingProxy proxy;
        proxy.overwriteAnswer = f.overwriteAnswer;
        proxy.processStartedAnswer = f.processStartedAnswer;
        proxy.freeSpaceAnswer = f.freeSpaceAnswer;
        proxy.onFreeSpace = f.onFreeSpace;
        uint8_t stop = 0;
        if (f.stopAtStage) writer.actions[f.stopAtStage] = [&stop] { stop = 1; };
        if (f.stopAtProgress >= 0)
            proxy.onProgress = [&stop, &f](int32_t percent) {
                if (percent >= f.stopAtProgress) stop = 1;
            };
        if (f.failingStage) writer.results[f.failingStage] = f.result;

        EXPECT_EQ(RunJob(writer, proxy, stop), f.result) << f.what;
        EXPECT_TRUE(fs::is_empty(dir / "tmp")) << f.what;
        toolprocess::Run({"mount", "-o", "remount,rw", dir / "stick"});
        if (f.finishes) {
            EXPECT_EQ(writer.IsBrisoltUSB(root), kResultOk) << f.what;
            EXPECT_EQ(ReadText(disk)[446], '\x80') << f.what;
            if (f.overwriteAnswer != 0) {
                EXPECT_EQ(StickListing(root), before) << f.what;
            }
            continue;
        }
        EXPECT_EQ(StickListing(root), before) << f.what;
        EXPECT_TRUE(ReadText(disk).substr(0, 512) == sectorBefore) << f.what;
    }
}

}  // namespace

/*
 * Tests the whole CreateUsbDisk job through cScriptedDiskMgr. That class records each stage it
 * enters in stages, can force a stage's result or run an action inside it, and runs real code only
 * for the stages named in real. File operations go through hooks that cRecordingHooks logs as
 * "temp", "delete" and "rmdir" entries, which shows what a roll-back removed and in which order.
 * The fixture puts the stick root on partition 1 of the fake MBR disk sdc, passed as disk number
 * 2, with a pattern file as the image. BuildStick supplies the image stage's files and list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "common/PathJoin.h"
#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/writer/DiskFixture.h"
#include "tests/writer/RecordingHooks.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;

namespace {

using CreatedItems = cBrisoltDiskMgrImpl::CreatedItems;

// What the copy tool leaves on the stick and lists, in its order.
void BuildStick(const cStringObj& root, CreatedItems& created) {
    // Entries are appended in creation order, with directories before their contents, and the
    // expected deletions in FailedBootLoaderRollsBackNewestFirst are exactly this order reversed.
    auto on = [&root](const char* name) { return PathJoin(root, name); };
    WriteText(on("livecd"), "marker");
    created.emplace_back(on("livecd"), cBrisoltDiskMgrImpl::actExtractFile);
    fs::create_directories(on("brisolt/help"));
    // Both folders get their own actExtractDir entry, though create_directories made them in one
    // call, so the roll-back removes each with rmdir.
    created.emplace_back(on("brisolt"), cBrisoltDiskMgrImpl::actExtractDir);
    created.emplace_back(on("brisolt/help"), cBrisoltDiskMgrImpl::actExtractDir);
    WriteText(on("brisolt/help/index.html"), "help");
    created.emplace_back(on("brisolt/help/index.html"), cBrisoltDiskMgrImpl::actExtractFile);
    WriteText(on("brisolt/grub.exe"), "memdisk");
    created.emplace_back(on("brisolt/grub.exe"), cBrisoltDiskMgrImpl::actCopyFromProduct);
    WriteText(on("syslinux.cfg"), "DEFAULT usb\n");
    created.emplace_back(on("syslinux.cfg"), cBrisoltDiskMgrImpl::actCopyFromProduct);
}

class CreateUsbDisk : public ::testing::Test {
protected:
    cScratchDir dir;
    // As with any member initialiser, declaration order matters: Made needs dir, so dir stays
    // declared first.
    cEnvOverride tmp{"TMPDIR", Made("tmp")};
    cEnvOverride dev{"QUOVANE_DEV", Made("dev")};
    cEnvOverride product{"QUOVANE_PRODUCT_DIR", QUOVANE_TEST_PRODUCT_DIR};
    const std::string root = Made("stick") + "/";
    const std::string image = dir / "image.iso";
    // The stick's root is mounted from the first partition of disk 2, sdc.
    cFakeMounts mounts{Made("system")};
    cRecordingHooks hooks;
    cRecordingProxy proxy;
    cScriptedDiskMgr writer;
    uint8_t stop = 0;
    int32_t detail = 0;

    void SetUp() override {
        // 6 MiB plus 5 bytes of pattern data, which is no ISO image.
        WriteText(image, PatternBytes((6u << 20) + 5));
        MakeMbrDisk(dir / "dev/sdc", 0x00, 0x80);
        mounts.Mount(root, mounts.AddDevice("sdc", 1));
        // With this set, the scripted image stage leaves BuildStick's files and list on the stick,
        // so most tests need no image tools.
        writer.buildStick = &BuildStick;
    }

    std::string Made(const std::string& name) {
        fs::create_directories(dir / name);
        return dir / name;
    }

    // Disk 2 is the number that matches sdc. A null ui falls back to the fixture's proxy.
    uint32_t Run(uint32_t diskNumber = 2, iBrisoltDiskMgr::UIProxy* ui = nullptr) {
        return writer.CreateUsbDisk(image, root, diskNumber, ui ? ui : &proxy, &detail, &stop);
    }

    // All stages run for real except the drive check, the image rebuild and the boot loader.
    void UseRealStages() {
        writer.real = {"ActivatePartition", "CheckFreeSpace",   "CopyImageToTemp",
                       "CopyWithProgress",  "CopyImageToDrive", "RenameLiveMarker"};
    }

    bool TempDirEmpty() { return fs::is_empty(dir / "tmp"); }

    // Keeps only the delete and rmdir calls from the hook log, in the order they were made.
    std::vector<std::string> Deletions() {
        std::vector<std::string> out;
        for (const auto& call : cRecordingHooks::Log())
            if (call.rfind("delete ", 0) == 0 || call.rfind("rmdir ", 0) == 0) out.push_back(call);
        return out;
    }
};

TEST_F(CreateUsbDisk, StopOnEntryTouchesNothing) {
    stop = 1;
    detail = 77;
    // With the byte set on entry, the job returns before any stage, hook call or report, and
    // leaves detail at 77.
    EXPECT_EQ(Run(), kResultCancelled);
    EXPECT_TRUE(writer.stages.empty());
    EXPECT_TRUE(cRecordingHooks::Log().empty());
    EXPECT_TRUE(proxy.progress.empty());
    EXPECT_EQ(detail, 77);
}

TEST_F(CreateUsbDisk, StopChecksBetweenStages) {
    struct sCase {
        const char* stopIn;
        size_t stagesRun;
        std::vector<int32_t> progress;
        bool tempMade;
    };
    // stagesRun counts every stage entered, including the one that set the flag, so the job checks
    // the byte after each of the first three stages. The 3 appears only once CheckFreeSpace has
    // run, and the temp hook fires only in the last case.
    const sCase cases[] = {
        {"CheckAndFormatDrive", 1, {}, false},
        {"ActivatePartition", 2, {}, false},
        {"CheckFreeSpace", 3, {3}, false},
        // The stages between the temporary copy and the boot loader watch the byte
        // themselves; the job looks again once the boot loader has run.
        {"InstallBootLoader", 8, {3}, true},
    };
    for (const auto& c : cases) {
        cRecordingHooks fresh;
        cRecordingProxy ui;
        cScriptedDiskMgr scripted;
        // Each case gets its own flag, so an earlier case's stop cannot reach the next run.
        uint8_t flag = 0;
        scripted.actions[c.stopIn] = [&flag] { flag = 1; };
        EXPECT_EQ(scripted.CreateUsbDisk(image, root, 2, &ui, &detail, &flag), kResultCancelled)
            << c.stopIn;
        EXPECT_EQ(scripted.stages.size(), c.stagesRun) << c.stopIn;
        EXPECT_EQ(ui.progress, c.progress) << c.stopIn;
        const auto& log = cRecordingHooks::Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "temp"), c.tempMade ? 1 : 0) << c.stopIn;
        EXPECT_TRUE(TempDirEmpty()) << c.stopIn;
    }
}

TEST_F(CreateUsbDisk, DiskNumberAbove99RefusedAfterDrivePreparation) {
    // Disk 100 is refused with kResultInvalidArgument, but only after CheckAndFormatDrive has
    // already run.
    EXPECT_EQ(Run(100), kResultInvalidArgument);
    EXPECT_EQ(writer.stages, std::vector<std::string>{"CheckAndFormatDrive"});

    mounts.Unmount(root);
    mounts.Mount(root, mounts.AddDevice("sdcv", 1));  // disk 99
    cScriptedDiskMgr other;
    other.results["CheckFreeSpace"] = kResultCancelled;
    // With the proxy, detail and stop all null, disk 99 is accepted and passed to
    // ActivatePartition. The forced cancel from CheckFreeSpace then ends the job.
    EXPECT_EQ(other.CreateUsbDisk(image, root, 99, nullptr, nullptr, nullptr), kResultCancelled);
    const std::vector<std::string> expected = {"CheckAndFormatDrive", "ActivatePartition 99",
                                               "CheckFreeSpace"};
    EXPECT_EQ(other.stages, expected);
}

TEST_F(CreateUsbDisk, EarlyFailuresReturnWithoutRollBack) {
    for (const char* stage : {"CheckAndFormatDrive", "ActivatePartition", "CheckFreeSpace"}) {
        cRecordingHooks fresh;
        cScriptedDiskMgr scripted;
        // An early stage's failure code comes back unchanged. The empty log shows that nothing was
        // created and nothing was deleted.
        scripted.results[stage] = kResultDiskFull;
        EXPECT_EQ(scripted.CreateUsbDisk(image, root, 2, &proxy, &detail, &stop), kResultDiskFull)
            << stage;
        // Stage entries may carry arguments, such as "ActivatePartition 2", so only the prefix is
        // compared.
        EXPECT_EQ(scripted.stages.back().rfind(stage, 0), 0u) << stage;
        EXPECT_TRUE(cRecordingHooks::Log().empty()) << stage;
    }

    // The failing temp-file hook's code is returned. The log holds only the one temp attempt and
    // no deletions.
    cRecordingHooks::TempFileFailure() = kResultAccessDenied;
    EXPECT_EQ(Run(), kResultAccessDenied);
    EXPECT_EQ(cRecordingHooks::Log(), std::vector<std::string>{"temp"});

    sHookTable withoutTemp = hooks.Table();
    withoutTemp.HookTempFile = nullptr;
    InstallHooks(withoutTemp);
    // Without a temp-file hook there is no temporary image to make, and the job answers
    // kResultGeneral.
    EXPECT_EQ(Run(), kResultGeneral);
}

TEST_F(CreateUsbDisk, FailedTemporaryCopyDeletesOnlyTheTemporaryImage) {
    // With buildStick cleared the stick receives nothing, so the only thing left to delete is the
    // file in TMPDIR.
    writer.buildStick = nullptr;
    writer.results["CopyImageToTemp"] = kResultDiskFull;
    EXPECT_EQ(Run(), kResultDiskFull);
    EXPECT_EQ(writer.stages.back(), "CopyImageToTemp 7");
    const auto deletions = Deletions();
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_EQ(deletions[0].rfind("delete " + (dir / "tmp/"), 0), 0u) << deletions[0];
    // Like every delete logged in these tests, the entry ends in " 0".
    EXPECT_EQ(deletions[0].substr(deletions[0].size() - 2), " 0");
    EXPECT_TRUE(TempDirEmpty());
}

TEST_F(CreateUsbDisk, FinishedJobReportsProgressInOrderAndLeavesTheStick) {
    UseRealStages();
    // Real copies of the pattern image run twice, reporting from 3 in sorted order through 7, 35,
    // 95 and 97, and ending at 100.
    EXPECT_EQ(Run(), kResultOk);

    ASSERT_GE(proxy.progress.size(), 6u);
    EXPECT_EQ(proxy.progress.front(), 3);
    EXPECT_TRUE(std::is_sorted(proxy.progress.begin(), proxy.progress.end()));
    for (int32_t mark : {7, 35, 95, 97})
        EXPECT_NE(std::find(proxy.progress.begin(), proxy.progress.end(), mark),
                  proxy.progress.end())
            << mark;
    EXPECT_EQ(proxy.progress.back(), 100);
    EXPECT_EQ(proxy.progress[proxy.progress.size() - 2], 97);

    const std::string imageData = ReadText(image);
    EXPECT_EQ(ReadText(root + "brisolt/brisolt.iso"), imageData);
    EXPECT_EQ(ReadText(root + "brisolt/brisoltusb.iso"),
              imageData);  // the stand-in tool rebuilt nothing
    EXPECT_EQ(ReadText(root + "liveusb"), "marker");
    // livecd has been renamed, so it is gone and liveusb holds its "marker" text.
    EXPECT_FALSE(fs::exists(root + "livecd"));
    EXPECT_TRUE(TempDirEmpty());
    EXPECT_EQ(ReadText(dir / "dev/sdc")[446], '\x80');
    EXPECT_EQ(writer.IsBrisoltUSB(root), kResultOk);
}

TEST_F(CreateUsbDisk, FailedBootLoaderRollsBackNewestFirst) {
    UseRealStages();
    writer.results["InstallBootLoader"] = kResultNotFound;
    EXPECT_EQ(Run(), kResultNotFound);

    const auto deletions = Deletions();
    // The roll-back goes newest first. It removes liveusb from the rename, then the two images
    // from the drive copy, then BuildStick's list backwards.
    const std::vector<std::string> expected = {
        "delete " + root + "liveusb 0",
        "delete " + root + "brisolt/brisolt.iso 0",
        "delete " + root + "brisolt/brisoltusb.iso 0",
        "delete " + root + "syslinux.cfg 0",
        "delete " + root + "brisolt/grub.exe 0",
        "delete " + root + "brisolt/help/index.html 0",
        "rmdir " + root + "brisolt/help",
        "rmdir " + root + "brisolt",
        "delete " + root + "livecd 0",
    };
    // The one extra entry is the temporary image, which is deleted last.
    ASSERT_EQ(deletions.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(deletions.begin(), deletions.end() - 1), expected);
    EXPECT_EQ(deletions.back().rfind("delete " + (dir / "tmp/"), 0), 0u);

    EXPECT_TRUE(fs::is_empty(root));
    EXPECT_TRUE(TempDirEmpty());
    // A failed job never reports 100.
    EXPECT_TRUE(std::find(proxy.progress.begin(), proxy.progress.end(), 100) ==
                proxy.progress.end());
}

// A throw deep inside a stage is a failure like any other: a code, and the roll-back.
TEST_F(CreateUsbDisk, AThrowInsideAStageRollsBack) {
    // For each stage, a std::length_error thrown inside it ends the job with kResultGeneral. The
    // job empties the stick and the temp directory and takes back the active flag it set.
    for (const char* stage : {"CheckFreeSpace", "ProcessUsbIso", "CopyImageToDrive",
                              "RenameLiveMarker", "InstallBootLoader"}) {
        cRecordingHooks fresh;
        cScriptedDiskMgr scripted;
        scripted.buildStick = &BuildStick;
        scripted.real = {"ActivatePartition", "CheckFreeSpace",   "CopyImageToTemp",
                         "CopyWithProgress",  "CopyImageToDrive", "RenameLiveMarker"};
        scripted.actions[stage] = [] { throw std::length_error("deep inside"); };
        // The disk is rewritten each round so that the flag starts inactive.
        MakeMbrDisk(dir / "dev/sdc", 0x00, 0x80);
        EXPECT_EQ(scripted.CreateUsbDisk(image, root, 2, &proxy, &detail, &stop), kResultGeneral)
            << stage;
        EXPECT_TRUE(fs::is_empty(root)) << stage;
        EXPECT_TRUE(TempDirEmpty()) << stage;
        EXPECT_EQ(ReadText(dir / "dev/sdc")[446], '\x00') << stage;
    }
}

// The active flag is the job's only when it set it, and goes with the job's files.
TEST_F(CreateUsbDisk, ActiveFlagTakenBackWithTheJob) {
    struct sCase {
        const char* what;
        uint8_t bootBefore;
        const char* failingStage;  // null: the job succeeds
        uint32_t result;
        char bootAfter;
    };
    // The job clears the boot indicator on failure only when it was the one that set it. A
    // partition that was 0x80 before stays 0x80.
    const sCase cases[] = {
        {"succeeds", 0x00, nullptr, kResultOk, '\x80'},
        {"space declined", 0x00, "CheckFreeSpace", kResultCancelled, '\x00'},
        {"boot loader fails", 0x00, "InstallBootLoader", kResultGeneral, '\x00'},
        {"active before, fails", 0x80, "InstallBootLoader", kResultGeneral, '\x80'},
    };
    for (const auto& c : cases) {
        cRecordingHooks fresh;
        cScriptedDiskMgr scripted;
        scripted.buildStick = &BuildStick;
        scripted.real = {"ActivatePartition", "CheckFreeSpace",   "CopyImageToTemp",
                         "CopyWithProgress",  "CopyImageToDrive", "RenameLiveMarker"};
        if (c.failingStage) scripted.results[c.failingStage] = c.result;
        MakeMbrDisk(dir / "dev/sdc", c.bootBefore, 0x80);
        const std::string before = ReadText(dir / "dev/sdc");
        EXPECT_EQ(scripted.CreateUsbDisk(image, root, 2, &proxy, &detail, &stop), c.result)
            << c.what;
        const std::string after = ReadText(dir / "dev/sdc");
        EXPECT_EQ(after[446], c.bootAfter) << c.what;
        // Every byte after the boot indicator must be unchanged.
        EXPECT_EQ(after.substr(447), before.substr(447)) << c.what;
        // The stick is cleared between cases, because a successful case leaves its files behind.
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    }

    // A stop right after the flag was set takes it back too.
    MakeMbrDisk(dir / "dev/sdc", 0x00, 0x80);
    cScriptedDiskMgr stopped;
    stopped.real = {"ActivatePartition"};
    // With only ActivatePartition real, setting stop inside it cancels the job right after the
    // flag was set.
    stopped.actions["ActivatePartition"] = [this] { stop = 1; };
    EXPECT_EQ(stopped.CreateUsbDisk(image, root, 2, &proxy, &detail, &stop), kResultCancelled);
    EXPECT_EQ(ReadText(dir / "dev/sdc")[446], '\x00');
}

TEST_F(CreateUsbDisk, WithoutProxyNoProgressAndNoQuestion) {
    UseRealStages();
    // With the proxy, detail and stop all null, the job still finishes, and the fixture proxy
    // records nothing.
    EXPECT_EQ(writer.CreateUsbDisk(image, root, 2, nullptr, nullptr, nullptr), kResultOk);
    EXPECT_TRUE(proxy.progress.empty());
    EXPECT_TRUE(TempDirEmpty());
    EXPECT_TRUE(fs::exists(root + "liveusb"));
}

TEST_F(CreateUsbDisk, FileThatIsNoImageFailsAndLeavesNothing) {
    // Every stage is the real one: drive preparation lets the stick through, the image
    // stage cannot read the pattern file as an image, and the job rolls back.
    cBrisoltDiskMgrImpl plain;
    // kResultOpenImageFailed is the image stage's own code, returned after the roll-back.
    EXPECT_EQ(plain.CreateUsbDisk(image, root, 2, &proxy, &detail, &stop), kResultOpenImageFailed);
    EXPECT_TRUE(TempDirEmpty());
    EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(CreateUsbDisk, WithoutDeleteHookNothingIsRolledBack) {
    UseRealStages();
    writer.results["InstallBootLoader"] = kResultGeneral;
    sHookTable noDelete = hooks.Table();
    // Without HookDeleteFile the roll-back can delete nothing, so liveusb and the temporary image
    // stay behind.
    noDelete.HookDeleteFile = nullptr;
    InstallHooks(noDelete);
    EXPECT_EQ(Run(), kResultGeneral);
    EXPECT_TRUE(fs::exists(root + "liveusb"));
    EXPECT_FALSE(TempDirEmpty());
}

TEST_F(CreateUsbDisk, WritesOnlyTheDiskThatHoldsTheStick) {
    struct sCase {
        const char* what;
        const char* diskAtStart;  // the disk the root is mounted from when the job starts
        bool unmountedDuringJob;
        char bootIndicator;  // of the listed disk, sdc, afterwards
        uint32_t result;
        const char* lastStage;
    };
    // In every case the job writes to disk number 2, which is sdc. The cases vary which device the
    // root is mounted from at the start, and whether it gets unmounted partway.
    const sCase cases[] = {
        {"on the listed disk", "sdc", false, '\x80', kResultOk, "InstallBootLoader"},
        // The stick came back as sdd; sdc is now a disk the user never chose. The job
        // refuses before it writes anything, once the drive is prepared.
        {"on another disk", "sdd", false, '\x00', kResultNotReady, "CheckAndFormatDrive"},
        // The rest of the files land beneath the root the job opened, and are taken back.
        {"unmounted during the job", "sdc", true, '\x80', kResultNotReady, "InstallBootLoader"},
    };
    for (const auto& c : cases) {
        cRecordingHooks fresh;
        cRecordingProxy ui;
        cScriptedDiskMgr scripted;
        scripted.buildStick = &BuildStick;
        scripted.real = {"ActivatePartition", "CheckFreeSpace",   "CopyImageToTemp",
                         "CopyWithProgress",  "CopyImageToDrive", "RenameLiveMarker"};
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
        MakeMbrDisk(dir / "dev/sdc", 0x00, 0x80);
        mounts.Unmount(root);
        mounts.Mount(root, mounts.AddDevice(c.diskAtStart, 1));
        if (c.unmountedDuringJob)
            scripted.actions["CopyImageToDrive"] = [this] { mounts.Unmount(root); };

        EXPECT_EQ(scripted.CreateUsbDisk(image, root, 2, &ui, &detail, &stop), c.result) << c.what;
        EXPECT_EQ(ReadText(dir / "dev/sdc")[446], c.bootIndicator) << c.what;
        EXPECT_EQ(scripted.stages.back(), c.lastStage) << c.what;
        const bool kept = c.result == kResultOk;
        EXPECT_EQ(fs::exists(root + "liveusb"), kept) << c.what;
        EXPECT_EQ(fs::exists(root + "brisolt/brisolt.iso"), kept) << c.what;
        // Whatever the outcome, the temporary image never stays in TMPDIR.
        EXPECT_TRUE(TempDirEmpty()) << c.what;
    }
}

}  // namespace

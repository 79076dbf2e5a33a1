/*
 * Tests the check run before writing: a root whose mounted file system can be used as it is passes
 * untouched, while an ntfs3 or fuseblk root is formatted by the quovane-format helper, and only
 * once the proxy agrees. The fixture swaps the process hook for ScriptedRun, which records every
 * call in the globals and returns a scripted exit code or launch failure. The constructor clears
 * those globals before installing the hook, and the destructor installs an empty table again.
 * detail starts at 7, so a test can tell whether the stage wrote a detail code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"
#include "tests/writer/RecordingProxy.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

namespace {

// The using-declaration in a public section makes CheckAndFormatDrive callable on an instance from
// the tests.
class cFormatStage : public cBrisoltDiskMgrImpl {
public:
    using cBrisoltDiskMgrImpl::CheckAndFormatDrive;
};

// A HookRunProcess that writes each call down and ends with a scripted exit code.
struct sRunRecord {
    std::string program;
    std::vector<std::string> arguments;
    // Only whether a working directory was passed is kept, not its value.
    bool hasWorkingDir = false;
    uint32_t flags = 0;
};
// These are globals because the hook is a plain function pointer and cannot reach the fixture.
std::vector<sRunRecord> g_runs;
uint32_t g_exitCode = 0;
// A non-zero value stands for a process that could not be started.
uint32_t g_runResult = 0;

uint32_t ScriptedRun(const cStringObj& program, const cVector<cStringObj>& arguments,
                     const cStringObj* workingDir, uint32_t* exitCode, uint32_t flags) {
    // The call is recorded before any scripted failure, so a launch that fails still counts as one
    // run.
    g_runs.push_back({program, arguments, workingDir != nullptr, flags});
    // The launch failure is returned as it is, and the exit code is left unwritten.
    if (g_runResult != 0) return g_runResult;
    if (exitCode) *exitCode = g_exitCode;
    return kResultOk;
}

class CheckAndFormatDrive : public ::testing::Test {
protected:
    // The globals are reset first, because an earlier test may have left a scripted exit code or
    // failure behind.
    CheckAndFormatDrive() {
        g_runs.clear();
        g_exitCode = 0;
        g_runResult = 0;
        sHookTable table;
        table.HookRunProcess = &ScriptedRun;
        InstallHooks(table);
    }
    // An empty table is installed again so that no later test reaches ScriptedRun.
    ~CheckAndFormatDrive() override { InstallHooks(sHookTable{}); }

    cScratchDir scratch;
    cFakeMounts mounts{scratch.Path()};
    cEnvOverride product{"QUOVANE_PRODUCT_DIR", scratch / "product"};
    cRecordingProxy proxy;
    cFormatStage writer;
    // The sentinel 7 lets each test see whether the stage overwrote the detail.
    int32_t detail = 7;
};

TEST_F(CheckAndFormatDrive, ReadableVolumesOtherThanNtfsAreUsedAsTheyAre) {
    for (const char* type : {"vfat", "msdos", "exfat", "ext4"}) {
        mounts.Mount("/media/stick", mounts.AddDevice("sdb", 1), type);
        EXPECT_EQ(writer.CheckAndFormatDrive(&proxy, "/media/stick/", &detail), kResultOk) << type;
        // The root is unmounted so the next type can be mounted at the same point.
        mounts.Unmount("/media/stick");
    }
    EXPECT_TRUE(proxy.questions.empty());
    EXPECT_TRUE(g_runs.empty());
    EXPECT_EQ(detail, 7);
}

TEST_F(CheckAndFormatDrive, DeclinedOrUnaskableFormattingCancels) {
    mounts.Mount("/media/stick", mounts.AddDevice("sdb", 1), "ntfs3");
    proxy.formatAnswer = iBrisoltDiskMgr::kAnswerCancel;
    EXPECT_EQ(writer.CheckAndFormatDrive(&proxy, "/media/stick/", &detail), kResultCancelled);
    EXPECT_EQ(proxy.questions, std::vector<std::string>{"format /media/stick/"});
    // Without a proxy nobody can be asked, so this also cancels; no second question is recorded.
    EXPECT_EQ(writer.CheckAndFormatDrive(nullptr, "/media/stick/", &detail), kResultCancelled);
    EXPECT_TRUE(g_runs.empty());
    EXPECT_EQ(detail, 7);
}

TEST_F(CheckAndFormatDrive, AgreedFormattingRunsTheHelperOnTheRootAndItsDisk) {
    mounts.Mount("/media/my stick", mounts.AddDevice("sdb", 1), "ntfs3");
    proxy.formatAnswer = iBrisoltDiskMgr::kAnswerYes;
    EXPECT_EQ(writer.CheckAndFormatDrive(&proxy, "/media/my stick/", &detail), kResultOk);
    EXPECT_EQ(proxy.questions, std::vector<std::string>{"format /media/my stick/"});
    ASSERT_EQ(g_runs.size(), 1u);
    EXPECT_EQ(g_runs[0].program, scratch / "product/quovane-format");
    EXPECT_EQ(g_runs[0].arguments,
              (std::vector<std::string>{"/media/my stick/", mounts.AddDevice("sdb", 0)}));
    EXPECT_FALSE(g_runs[0].hasWorkingDir);
    EXPECT_EQ(g_runs[0].flags, kHookWait | kHookNoWindow);
    EXPECT_EQ(detail, 7);
}

// A root whose file system cannot be read because nothing is mounted there, or what is
// mounted is on no disk, has no partition to format: the helper is not even started.
TEST_F(CheckAndFormatDrive, NothingToFormatWithoutAStickVolume) {
    // The fuseblk mount names /dev/sdb1 as its source, but its device number is not one the fake
    // table gives to a disk.
    mounts.Mount("/media/fuse", "0:55", "fuseblk", "/dev/sdb1");
    mounts.Mount("/boot", mounts.AddDevice("sda", 1), "ext4");
    // This NTFS volume is on sda, the disk that also holds /boot.
    mounts.Mount("/media/onsystem", mounts.AddDevice("sda", 2), "ntfs3");
    proxy.formatAnswer = iBrisoltDiskMgr::kAnswerYes;
    struct sCase {
        const char* root;
        int32_t detail;
    };
    for (const sCase& c :
         {sCase{"/media/nothing/", kDetailPartitionFailure},
          sCase{"/media/fuse/", kDetailPartitionFailure}, sCase{"/media/onsystem/", 7}}) {
        // The detail is reset per case, so each expectation judges only that case's write.
        detail = 7;
        EXPECT_EQ(writer.CheckAndFormatDrive(&proxy, c.root, &detail), kResultGeneral) << c.root;
        EXPECT_EQ(detail, c.detail) << c.root;
    }
    EXPECT_TRUE(g_runs.empty());
}

TEST_F(CheckAndFormatDrive, HelperFailures) {
    struct sCase {
        const char* what;
        uint32_t exitCode;
        uint32_t runResult;
        int32_t detail;
    };
    const sCase cases[] = {
        {"no partition to format", 4, 0, kDetailPartitionFailure},
        {"other failure", 1, 0, 7},
        {"helper not started", 0, kResultNotFound, 7},
    };
    // Because the root is fuseblk, the helper is run; the root also has no trailing slash, unlike
    // the other tests.
    mounts.Mount("/media/stick", mounts.AddDevice("sdb", 1), "fuseblk");
    proxy.formatAnswer = iBrisoltDiskMgr::kAnswerYes;
    for (const sCase& c : cases) {
        g_exitCode = c.exitCode;
        g_runResult = c.runResult;
        detail = 7;
        EXPECT_EQ(writer.CheckAndFormatDrive(&proxy, "/media/stick", &detail), kResultGeneral)
            << c.what;
        EXPECT_EQ(detail, c.detail) << c.what;
    }
    g_exitCode = 4;
    g_runResult = 0;
    // A null detail pointer with exit code 4 still yields kResultGeneral and nothing written
    // through it.
    EXPECT_EQ(writer.CheckAndFormatDrive(&proxy, "/media/stick", nullptr), kResultGeneral);

    // With no process hook installed, the helper cannot be run at all.
    InstallHooks(sHookTable{});
    EXPECT_EQ(writer.CheckAndFormatDrive(&proxy, "/media/stick", &detail), kResultGeneral);
}

}  // namespace

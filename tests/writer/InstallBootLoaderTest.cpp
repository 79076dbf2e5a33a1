#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"
#include "tests/writer/RecordingProxy.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

namespace {

class cBootStage : public cBrisoltDiskMgrImpl {
public:
    using cBrisoltDiskMgrImpl::InstallBootLoader;
};

class InstallBootLoader : public ::testing::Test {
protected:
    // A stand-in installer that notes where and with what it ran, then exits with exitCode.
    void MakeInstaller(int exitCode = 0) {
        const std::string path = product / "quovane-syslinux";
        WriteText(path, "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > ran\nexit " +
                            std::to_string(exitCode) + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    InstallBootLoader() {
        mounts.Mount("/media/my stick", mounts.AddDevice("sdb", 1));
        mounts.Mount("/media/stick", mounts.AddDevice("sdc", 1));
    }

    cScratchDir product;
    cEnvOverride productDir{"QUOVANE_PRODUCT_DIR", product.Path()};
    cScratchDir system;
    cFakeMounts mounts{system.Path()};
    cRecordingProxy proxy;
    cBootStage writer;
};

TEST_F(InstallBootLoader, RunsTheInstallerOnceTheInterfaceSawIt) {
    MakeInstaller();
    proxy.processStartedAnswer = 1;
    EXPECT_EQ(writer.InstallBootLoader("/media/my stick/", &proxy), kResultOk);
    EXPECT_EQ(proxy.questions, std::vector<std::string>{"started"});
    EXPECT_EQ(ReadText(product / "ran"),
              product.Path() + "\n-ma\n/media/my stick/\n" + mounts.AddDevice("sdb", 0) + "\n");
}

// At the end of the job the stick may have gone: the installer, which writes the disk's
// boot code, is not started for a root that holds no stick volume any more.
TEST_F(InstallBootLoader, NoInstallerWithoutTheStickVolume) {
    MakeInstaller();
    proxy.processStartedAnswer = 1;
    mounts.Unmount("/media/stick");
    EXPECT_EQ(writer.InstallBootLoader("/media/stick/", &proxy), kResultNotReady);
    EXPECT_TRUE(proxy.questions.empty());
    EXPECT_FALSE(std::filesystem::exists(product / "ran"));
}

TEST_F(InstallBootLoader, AFailedInstallFailsTheStage) {
    // A stick whose boot loader did not install would not boot: never a success.
    MakeInstaller(3);
    proxy.processStartedAnswer = 1;
    EXPECT_EQ(writer.InstallBootLoader("/media/stick/", &proxy), kResultGeneral);
    EXPECT_TRUE(std::filesystem::exists(product / "ran"));
}

// A stick without its boot loader does not start: the stage is not done.
TEST_F(InstallBootLoader, AnInstallerNotLetRunNeverRuns) {
    MakeInstaller();
    proxy.processStartedAnswer = 0;
    EXPECT_EQ(writer.InstallBootLoader("/media/stick/", &proxy), kResultCancelled);
    EXPECT_EQ(proxy.questions, std::vector<std::string>{"started"});
    EXPECT_EQ(writer.InstallBootLoader("/media/stick/", nullptr), kResultCancelled);
    EXPECT_FALSE(std::filesystem::exists(product / "ran"));
}

TEST_F(InstallBootLoader, MissingInstaller) {
    proxy.processStartedAnswer = 1;
    EXPECT_EQ(writer.InstallBootLoader("/media/stick/", &proxy), kResultNotFound);
    EXPECT_TRUE(proxy.questions.empty());
}

}  // namespace

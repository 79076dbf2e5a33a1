// The one test of a volume the program may write, as the job asks it of its root: the
// mount on top there, followed by its device number (a btrfs by its confirmed source)
// to a disk partition of a removable sd disk.
#include "drives/WritableVolume.h"

#include <gtest/gtest.h>

#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"

namespace {

TEST(WritableVolume, FollowsTheMountOnTopToItsDisk) {
    cScratchDir dir;
    cEnvOverride dev("QUOVANE_DEV", dir.Path());
    cFakeMounts mounts(dir.Path());
    mounts.Mount("/media/user/STICK", mounts.AddDevice("sdc", 1));
    mounts.Mount("/media/user/WHOLE", mounts.AddDevice("sdd", 0));  // no partition table
    mounts.Mount("/media/user/PULLED", "8:99");                     // its device has gone
    mounts.Mount("/media/user/COVERED", mounts.AddDevice("sdc", 2));
    mounts.Mount("/media/user/COVERED", "0:40", "tmpfs", "none");
    mounts.AddDevice("sde", 1);
    mounts.AddBtrfs({"sde1"});
    mounts.Mount("/media/user/BTRFS", "0:52", "btrfs", "/dev/sde1");  // named by its source only
    mounts.AddDevice("sdf", 1);
    mounts.Mount("/media/user/UNCONFIRMED", "0:53", "btrfs", "/dev/sdf1");

    struct sCase {
        const char* root;
        int32_t diskNumber;  // -1: not a volume the program may write
    };
    const sCase cases[] = {
        {"/media/user/STICK/", 2},        {"/media/user/STICK", 2},
        {"/media/user/WHOLE/", 3},        {"/media/user/PULLED/", -1},
        {"/media/user/COVERED/", -1},     {"/media/user/BTRFS/", 4},
        {"/media/user/UNCONFIRMED/", -1}, {"/media/user/", -1},
        {"/media/user/STICK/sub/", -1},
    };
    cVolumeSurvey survey;
    ASSERT_TRUE(survey.Load());
    for (const auto& c : cases) {
        sWritableVolume volume;
        const bool writable = survey.JudgeRoot(c.root, volume) == enVolumeVerdict::kWritable;
        EXPECT_EQ(writable ? volume.diskNumber : -1, c.diskNumber) << c.root;
    }

    cEnvOverride missing("QUOVANE_MOUNTINFO", dir / "missing");
    EXPECT_FALSE(cVolumeSurvey().Load());
}

}  // namespace

#include "app/helpers/JobOwner.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

#include "tests/platform/ScratchDir.h"

namespace {

// The volume made for a user's job belongs to that user unless the old mount named its
// owner already; pkexec names the user in PKEXEC_UID.
TEST(JobOwner, TheUserWhoStartedTheJobOwnsTheNewVolume) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody here";
    const std::string uid = std::to_string(nobody->pw_uid);
    const std::string gid = std::to_string(nobody->pw_gid);
    struct sCase {
        const char* pkexecUid;  // nullptr: not started through pkexec
        std::string options;
        std::string expected;
    };
    const sCase cases[] = {
        {uid.c_str(), "", "uid=" + uid + ",gid=" + gid},
        {uid.c_str(), "fmask=0022,utf8", "fmask=0022,utf8,uid=" + uid + ",gid=" + gid},
        {uid.c_str(), "uid=1000,gid=1000,utf8", "uid=1000,gid=1000,utf8"},
        {uid.c_str(), "gid=100", "gid=100,uid=" + uid},
        {uid.c_str(), "fmask=0022", "fmask=0022,uid=" + uid + ",gid=" + gid},
        {nullptr, "fmask=0022", "fmask=0022"},
        {"", "fmask=0022", "fmask=0022"},
        {"1000x", "fmask=0022", "fmask=0022"},
        {"-1", "", ""},
        {"4294967296", "", ""},
        {"123456789", "fmask=0022", "fmask=0022"},  // a user the system does not know
    };
    for (const sCase& c : cases) {
        const char* shown = c.pkexecUid ? c.pkexecUid : "(unset)";
        if (c.pkexecUid) {
            cEnvOverride pkexecUid("PKEXEC_UID", c.pkexecUid);
            EXPECT_EQ(WithJobOwner(c.options), c.expected) << shown << " " << c.options;
        } else {
            ::unsetenv("PKEXEC_UID");
            EXPECT_EQ(WithJobOwner(c.options), c.expected) << shown << " " << c.options;
        }
    }
}

}  // namespace

// How the whole job, run by quovane-cli, starts the helpers that need root: through
// pkexec when the program runs as a user, directly when it runs as root. A recording
// program stands in for pkexec (QUOVANE_PKEXEC, honoured by test builds only) and
// recording programs stand in for the helpers in the product directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/drives/FakeSystem.h"
#include "tests/platform/ScratchDir.h"
#include "tests/support/ToolProcess.h"
#include "tests/writer/DiskFixture.h"
#include "tests/writer/LiveImageFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

struct sJobRun {
    int exitCode = -1;
    std::string out;
    std::vector<std::string> log;  // the stand-ins' lines, oldest first
};

class HelperRights : public ::testing::Test {
protected:
    cScratchDir dir;
    cFakeSystem machine;
    const std::string cli = std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli";
    const std::string product = dir / "product";
    const std::string root = dir / "stick";
    const std::string image = dir / "rescue.iso";
    const std::string log = dir / "started.log";
    cEnvOverride productDir{"QUOVANE_PRODUCT_DIR", product};
    cEnvOverride pkexec{"QUOVANE_PKEXEC", dir / "pkexec"};
    cEnvOverride tmp{"TMPDIR", dir / "tmp"};

    void SetUp() override {
        if (!fs::exists(cli)) GTEST_SKIP() << "quovane-cli is not built";
        if (const std::string missing = liveimage::MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(liveimage::MakeLiveImage(dir.Path(), image));

        // Everything the job reads must be open to the user it runs as.
        fs::permissions(dir.Path(), fs::perms::all);
        fs::create_directories(dir / "tmp");
        fs::permissions(dir / "tmp", fs::perms::all);
        WriteText(log, "");
        fs::permissions(log, fs::perms::all);
        fs::create_directories(root);
        fs::create_directories(product);
        fs::copy_file(std::string(QUOVANE_PRODUCT_DIR) + "/grub.exe", product + "/grub.exe");
        fs::copy_file(std::string(QUOVANE_PRODUCT_DIR) + "/syslinux.cfg",
                      product + "/syslinux.cfg");
        for (const char* helper : {"quovane-format", "quovane-syslinux", "quovane-activate"})
            MakeProgram(product + "/" + helper, "echo \"${0##*/} $*\" >> '" + log + "'\n");
        StandInPkexec("");

        // The stick: NTFS as the desktop mounted it, so that the job formats it first.
        machine.AddDisk({.name = "sdb", .sectors = 2048, .partitions = {2000}});
        machine.Mount("sdb1", root, "/", "ntfs3");
        const fs::path dev = machine.Folder() / "dev";
        MakeMbrDisk(dev / "sdb", 0x00, 0x00);
        for (const char* node : {"sdb", "sdb1"}) fs::permissions(dev / node, fs::perms::all);
    }

    static void MakeProgram(const std::string& path, const std::string& body) {
        WriteText(path, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
    }

    // The stand-in pkexec writes down how it was called and runs the helper (or only
    // answers 0 when not runHelpers), except a helper named in declined, for which it
    // answers as pkexec does for a dismissed password prompt.
    void StandInPkexec(const std::string& declined, bool runHelpers = true) {
        std::string body = "echo \"pkexec $*\" >> '" + log + "'\n";
        if (!declined.empty()) body += "case \"$1\" in */" + declined + ") exit 126;; esac\n";
        MakeProgram(dir / "pkexec", body + (runHelpers ? "exec \"$@\"\n" : "exit 0\n"));
    }

    // The whole job, run by program as nobody (setpriv) or as this process is.
    sJobRun RunJob(bool asNobody, const std::string& program) {
        if (asNobody && ::geteuid() == 0) fs::permissions(root, fs::perms::all);
        std::vector<std::string> argv{program, "write", image, root, "--yes"};
        if (asNobody && ::geteuid() == 0)
            argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
                                       "--regid=" + std::to_string(kNobody), "--clear-groups"});
        sJobRun run;
        run.exitCode = toolprocess::Capture(argv, run.out);
        std::string line;
        for (char c : ReadText(log)) {
            if (c != '\n') {
                line += c;
                continue;
            }
            run.log.push_back(line);
            line.clear();
        }
        return run;
    }

    // Each helper's line in the log, with the line before it (the stand-in pkexec's, if any).
    static std::vector<std::pair<std::string, std::string>> HelperStarts(const sJobRun& run) {
        std::vector<std::pair<std::string, std::string>> starts;
        for (size_t i = 0; i < run.log.size(); ++i)
            if (run.log[i].rfind("quovane-", 0) == 0)
                starts.emplace_back(i > 0 ? run.log[i - 1] : "", run.log[i]);
        return starts;
    }

    // Whether a helper's line begins with these words (arguments may follow them).
    static bool HelperRan(const sJobRun& run, const std::string& words) {
        for (const auto& start : HelperStarts(run))
            if (BeginsWith(start.second, words)) return true;
        return false;
    }

    static bool BeginsWith(const std::string& line, const std::string& words) {
        return line == words || line.rfind(words + " ", 0) == 0;
    }
};

TEST_F(HelperRights, AsAUserEveryHelperGoesThroughPkexec) {
    if (::geteuid() == 0 && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is missing";
    const sJobRun run = RunJob(true, cli);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(HelperRan(run, "quovane-format " + root + "/")) << run.out;
    EXPECT_TRUE(HelperRan(run, "quovane-syslinux -ma " + root + "/")) << run.out;
    for (const auto& [before, helper] : HelperStarts(run))
        EXPECT_EQ(before, "pkexec " + product + "/" + helper) << helper;
    EXPECT_TRUE(fs::exists(root + "/liveusb"));
}

TEST_F(HelperRights, AsRootNoHelperGoesThroughPkexec) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    const sJobRun run = RunJob(false, cli);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(HelperRan(run, "quovane-format " + root + "/")) << run.out;
    EXPECT_TRUE(HelperRan(run, "quovane-syslinux -ma " + root + "/")) << run.out;
    for (const std::string& line : run.log) EXPECT_NE(line.rfind("pkexec", 0), 0u) << line;
}

// A dismissed password prompt fails the job with the code for denied access, and the job
// takes back what it had written; the files that were on the stick stay.
TEST_F(HelperRights, ADeclinedPasswordPromptFailsTheJobAndRollsBack) {
    if (::geteuid() == 0 && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is missing";
    struct sCase {
        const char* declined;
        bool formatRan;
    };
    for (const sCase& c : {sCase{"quovane-format", false}, sCase{"quovane-syslinux", true}}) {
        WriteText(log, "");
        WriteText(root + "/notes.txt", "kept\n");
        StandInPkexec(c.declined);
        const sJobRun run = RunJob(true, cli);
        EXPECT_EQ(run.exitCode, 1) << c.declined;
        EXPECT_EQ(run.out.rfind("Permission was denied when creating the USB Brisolt Disk: the "
                                "administrator's password was not given",
                                0),
                  0u)
            << c.declined << ": " << run.out;
        EXPECT_EQ(HelperRan(run, "quovane-format " + root + "/"), c.formatRan) << c.declined;
        EXPECT_FALSE(HelperRan(run, "quovane-syslinux -ma " + root + "/")) << c.declined;
        std::vector<std::string> onStick;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            onStick.push_back(fs::relative(entry.path(), root).string());
        EXPECT_EQ(onStick, std::vector<std::string>{"notes.txt"}) << c.declined;
        EXPECT_EQ(ReadText(root + "/notes.txt"), "kept\n") << c.declined;
        EXPECT_TRUE(fs::is_empty(dir / "tmp")) << c.declined;
    }
}

// Installed, bin/quovane-cli is a link into the product directory: the program finds its
// helpers beside its own executable, not beside the link.
TEST_F(HelperRights, ThroughALinkTheProgramFindsItsOwnProductDirectory) {
    if (::geteuid() == 0 && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is missing";
    ::unsetenv("QUOVANE_PRODUCT_DIR");
    fs::create_directories(dir / "bin");
    fs::create_symlink(cli, dir / "bin/quovane-cli");
    StandInPkexec("", false);
    const sJobRun run = RunJob(true, dir / "bin/quovane-cli");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string own = fs::canonical(QUOVANE_PRODUCT_DIR).string();
    const std::vector<std::string> expected = {
        "pkexec " + own + "/quovane-format " + root + "/",
        "pkexec " + own + "/quovane-syslinux -ma " + root + "/"};
    std::vector<std::string> helpers;
    for (const std::string& line : run.log)
        if (line.find("/quovane-format ") != std::string::npos ||
            line.find("/quovane-syslinux ") != std::string::npos)
            helpers.push_back(line);
    ASSERT_EQ(helpers.size(), expected.size()) << run.out;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(BeginsWith(helpers[i], expected[i])) << helpers[i];
    EXPECT_EQ(ReadText(root + "/brisolt/grub.exe"),
              ReadText(std::string(QUOVANE_PRODUCT_DIR) + "/grub.exe"));
}

}  // namespace

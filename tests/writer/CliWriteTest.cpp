// quovane-cli write as a user meets it: the command line, the progress it prints, its
// questions with and without a terminal, Ctrl-C, and its final message. The job runs on
// a made-up machine whose stick is a folder; stand-ins take the helpers' place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/drives/FakeSystem.h"
#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/ToolProcess.h"
#include "tests/writer/DiskFixture.h"
#include "tests/writer/LiveImageFixture.h"
#include "tests/writer/StickListing.h"

namespace fs = std::filesystem;

namespace {

// The final message on standard output, newline included, which successful runs must match as a
// whole.
const std::string kSucceeded = "Tavrel USB Brisolt Disk has been successfully created\n";
// The start of the overwrite question, printed on the error stream and followed by the conflicting
// file's path.
const std::string kAskOverwrite = "Some files (such as ";

struct sCliRun {
    // -1 marks a run whose exit code was never set.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs quovane-cli write with the given arguments, sends standard output and errors to files in
// folder, waits for the tool, then reads both files back.
sCliRun RunCli(const std::vector<std::string>& arguments, const std::string& folder) {
    toolprocess::sStreams streams;
    streams.output = folder + "/out.txt";
    streams.errors = folder + "/err.txt";
    std::vector<std::string> argv{std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli", "write"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    toolprocess::cTool tool(argv, streams);
    const int exitCode = tool.Wait();
    return {exitCode, ReadText(streams.output), ReadText(streams.errors)};
}

// QUOVANE_PRODUCT_DIR is the build-time product folder; tests skip when the program was not built
// there.
bool CliBuilt() {
    return fs::exists(std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli");
}

TEST(CliWriteCommandLine, CommandLinesThatDoNotFit) {
    if (!CliBuilt()) GTEST_SKIP() << "quovane-cli is not built";
    cScratchDir dir;
    // These include an empty image or root, both --yes and --no, --size or --force without
    // --to-file, --to-file without a path or beside a root, a size that is not a number or is
    // zero, and an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"image.iso"},
        {"image.iso", "/media/stick", "extra"},
        {"", "/media/stick"},
        {"image.iso", ""},
        {"image.iso", "/media/stick", "--yes", "--no"},
        {"image.iso", "/media/stick", "--size", "64M"},
        {"image.iso", "/media/stick", "--force"},
        {"image.iso", "--to-file"},
        {"image.iso", "--to-file", "stick.img", "/media/stick"},
        {"image.iso", "--to-file", "stick.img", "--size", "lots"},
        {"image.iso", "--to-file", "stick.img", "--size", "0"},
        {"image.iso", "/media/stick", "--quiet"}};
    for (const std::vector<std::string>& arguments : cases) {
        std::string shown;
        // The brackets make empty arguments visible in a failure message, e.g. [][/media/stick].
        for (const std::string& argument : arguments) shown += "[" + argument + "]";
        const sCliRun run = RunCli(arguments, dir.Path());
        // Exit code 2 with the usage text on the error stream, and nothing on standard output.
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_NE(run.err.find("usage: quovane-cli write IMAGE ROOT [--yes | --no]"),
                  std::string::npos)
            << shown;
        EXPECT_TRUE(run.out.empty()) << shown;
    }
}

// A folder that the drive list does not offer is never written: it could lie on the
// system's own disk.
TEST(CliWriteCommandLine, RefusesARootThatIsNotAListedDrive) {
    if (!CliBuilt()) GTEST_SKIP() << "quovane-cli is not built";
    cScratchDir dir;
    // The fake mount table lists only the system folder, so the new folder is offered as no drive.
    cFakeMounts mounts{dir / "system"};
    const std::string folder = dir / "folder";
    fs::create_directories(folder);
    const sCliRun run = RunCli({dir / "image.iso", folder, "--yes"}, dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "Error 0x80000046 has been encountered when creating the USB Brisolt Disk.\n");
    EXPECT_NE(run.err.find("is not a removable drive of this system"), std::string::npos);
    // The folder is still empty, so nothing was written to it.
    EXPECT_TRUE(fs::is_empty(folder));
}

class CliWrite : public ::testing::Test {
protected:
    cScratchDir dir;
    cFakeSystem machine;
    const std::string product = dir / "product";
    const std::string root = dir / "stick";
    const std::string image = dir / "rescue.iso";
    cEnvOverride productDir{"QUOVANE_PRODUCT_DIR", product};
    cEnvOverride pkexec{"QUOVANE_PKEXEC", dir / "pkexec"};
    cEnvOverride tmp{"TMPDIR", dir / "tmp"};

    void SetUp() override {
        if (!CliBuilt()) GTEST_SKIP() << "quovane-cli is not built";
        // MissingTools returns a non-empty text naming whatever the live image cannot be built
        // without.
        if (const std::string missing = liveimage::MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(liveimage::MakeLiveImage(dir.Path(), image));
        fs::create_directories(dir / "tmp");
        fs::create_directories(root);
        fs::create_directories(product);
        fs::copy_file(std::string(QUOVANE_PRODUCT_DIR) + "/grub.exe", product + "/grub.exe");
        fs::copy_file(std::string(QUOVANE_PRODUCT_DIR) + "/syslinux.cfg",
                      product + "/syslinux.cfg");
        for (const char* helper : {"quovane-format", "quovane-syslinux", "quovane-activate"})
            MakeProgram(product + "/" + helper, "exit 0\n");
        MakeProgram(dir / "pkexec", "exec \"$@\"\n");
        machine.AddDisk({.name = "sdb", .sectors = 2048, .partitions = {2000}});
        machine.Mount("sdb1", root);
        // The disk node gets a partition table whose two boot flags are both 0x00.
        MakeMbrDisk(machine.Folder() / "dev/sdb", 0x00, 0x00);
    }

    static void MakeProgram(const std::string& path, const std::string& body) {
        WriteText(path, "#!/bin/sh\n" + body);
        // owner_all includes execute, so the script can be started.
        fs::permissions(path, fs::perms::owner_all);
    }

    // The percentages of the plain progress lines, in order.
    static std::vector<int> PercentLines(const std::string& err) {
        // The regex matches a line that starts with digits, then "% " and a lowercase letter, such
        // as "37% writing to the stick" or "100% done". A bar line starting with "[" does not
        // match.
        std::vector<int> percents;
        const std::regex line("^(\\d+)% [a-z]", std::regex::multiline);
        for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it)
            percents.push_back(std::stoi((*it)[1]));
        return percents;
    }
};

// Without a terminal every new percentage is one line, never the same twice; questions
// are answered by --yes or --no, or declined with a line that names them.
TEST_F(CliWrite, WithoutATerminal) {
    struct sCase {
        // An empty option means the command line carries no answer option.
        const char* option;  // "" for none
        const char* answerLine;
        int exitCode;
        std::string out;
    };
    const std::string declined =
        "Error 0x800000d1 has been encountered when creating the USB "
        "Brisolt Disk.\n";
    // Only --yes goes on to write; no option and --no both decline with the same error line on
    // standard output.
    const sCase cases[] = {
        {"", "  declined: no terminal to ask on (--yes answers yes, --no answers no)\n", 1,
         declined},
        {"--no", "  no (--no)\n", 1, declined},
        {"--yes", "  yes (--yes)\n", 0, kSucceeded},
    };
    for (const sCase& c : cases) {
        // The stick folder is rebuilt for each case so that an earlier case's writes do not carry
        // over.
        fs::remove_all(root);
        fs::create_directories(root);
        // An existing syslinux.cfg makes the job ask before overwriting; notes.txt must survive a
        // write untouched.
        WriteText(root + "/syslinux.cfg", "the stick's own\n");
        WriteText(root + "/notes.txt", "kept\n");
        const std::string before = StickListing(root);
        std::vector<std::string> arguments{image, root};
        if (*c.option) arguments.push_back(c.option);
        const sCliRun run = RunCli(arguments, dir.Path());

        EXPECT_EQ(run.exitCode, c.exitCode) << c.option << run.err;
        EXPECT_EQ(run.out, c.out) << c.option;
        const std::string question = kAskOverwrite + root +
                                     "/syslinux.cfg) already exist. Do you "
                                     "want to overwrite all existing files?\n";
        // The answer line must follow the question directly.
        EXPECT_NE(run.err.find(question + c.answerLine), std::string::npos) << c.option << run.err;
        const std::vector<int> percents = PercentLines(run.err);
        ASSERT_FALSE(percents.empty()) << c.option;
        // adjacent_find with b <= a finds the first pair that does not rise, so none found means
        // strictly rising: 0, 5, 12 passes, while 5, 5 fails.
        EXPECT_TRUE(std::adjacent_find(percents.begin(), percents.end(),
                                       [](int a, int b) { return b <= a; }) == percents.end())
            << c.option << run.err;
        // Without a terminal no line is redrawn, so no carriage return appears.
        EXPECT_EQ(run.err.find('\r'), std::string::npos) << c.option;
        EXPECT_TRUE(fs::is_empty(dir / "tmp")) << c.option;
        if (c.exitCode != 0) {
            // A declined question leaves the stick exactly as it was listed before the run.
            EXPECT_EQ(StickListing(root), before) << c.option;
            continue;
        }
        EXPECT_EQ(percents.back(), 100);
        // A small image is copied in one piece: its copy shows no line of its own.
        for (const char* stage : {"% extracting", "% rebuilding", "% writing to the stick",
                                  "% boot loader", "100% done"})
            EXPECT_NE(run.err.find(stage), std::string::npos) << stage << "\n" << run.err;
        EXPECT_TRUE(fs::exists(root + "/liveusb"));
        EXPECT_EQ(ReadText(root + "/notes.txt"), "kept\n");
    }
}

// On a terminal the line is redrawn in place and the question waits for an answer.
TEST_F(CliWrite, OnATerminalTheQuestionWaitsForTheUser) {
    // With a syslinux.cfg present and no --yes, the program must ask on the terminal.
    WriteText(root + "/syslinux.cfg", "the stick's own\n");
    cPseudoTerminal terminal(
        {std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli", "write", image, root});
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.WaitFor("(y/N) ", std::chrono::seconds(60))) << terminal.Output();
    terminal.Type("y\n");
    EXPECT_EQ(terminal.Finish(std::chrono::seconds(60)), 0) << terminal.Output();
    const std::string& shown = terminal.Output();
    EXPECT_NE(shown.find(kAskOverwrite), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r[#"), std::string::npos) << shown;    // the bar, redrawn
    EXPECT_NE(shown.find("\x1b[K"), std::string::npos) << shown;  // the old line's rest cleared
    EXPECT_NE(shown.find("writing to the stick"), std::string::npos) << shown;
    // The trailing newline is dropped because a terminal may turn it into a carriage return and a
    // newline.
    EXPECT_NE(shown.find(kSucceeded.substr(0, kSucceeded.size() - 1)), std::string::npos);
    EXPECT_TRUE(fs::exists(root + "/liveusb"));
}

// The first Ctrl-C stops the job, which takes back what it wrote; the second does not
// cut that short.
TEST_F(CliWrite, CtrlCStopsAndTheRollBackRunsToItsEnd) {
    // An existing livecd also makes the job ask, so the first Ctrl-C arrives while the question is
    // open.
    WriteText(root + "/livecd", "the stick's own\n");
    WriteText(root + "/notes.txt", "kept\n");
    const std::string before = StickListing(root);
    cPseudoTerminal terminal(
        {std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli", "write", image, root});
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.WaitFor("(y/N) ", std::chrono::seconds(60))) << terminal.Output();
    // \x03 is the terminal's interrupt character; the terminal turns it into SIGINT for the
    // foreground program.
    terminal.Type("\x03");
    ASSERT_TRUE(terminal.WaitFor("Cancelling...", std::chrono::seconds(10))) << terminal.Output();
    // The second Ctrl-C comes while the roll-back is running, and the roll-back must still finish.
    terminal.Type("\x03");
    EXPECT_EQ(terminal.Finish(std::chrono::seconds(60)), 1) << terminal.Output();
    const std::string& shown = terminal.Output();
    EXPECT_NE(shown.find("Cancelling... the job stops and takes back what it wrote."),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Stopped; what the job wrote has been taken back."), std::string::npos)
        << shown;
    // An unchanged listing shows the roll-back restored everything, the stick's own files
    // included.
    EXPECT_EQ(StickListing(root), before);
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// A stick image file: refused when the file exists, unless --force; a size too small
// fails and leaves neither the file nor a part of it.
TEST_F(CliWrite, ToAFile) {
    // Without mformat or the syslinux MBR, no stick image file can be built, so the test skips.
    if (liveimage::HaveTool("mformat") == false || !fs::exists("/usr/lib/syslinux/mbr/mbr.bin"))
        GTEST_SKIP() << "mtools or syslinux-common is missing";
    const std::string big = dir / "big.iso";
    // keptBytes makes this image 20 MiB larger, so it fits a 36M file on its own but not together
    // with the files beside it.
    ASSERT_TRUE(liveimage::MakeLiveImage(dir.Path(), big, {.keptBytes = 20u << 20}));
    const std::string disk = dir / "out/stick.img";
    const std::string errorText = " has been encountered when creating the USB Brisolt Disk.\n";
    struct sCase {
        const char* what;
        const std::string& image;
        bool existing;
        std::vector<std::string> options;
        int exitCode;
        std::string out;
    };
    const sCase cases[] = {
        {"new", image, false, {}, 0, kSucceeded},
        {"existing", image, true, {}, 1, "Error 0x800000d1" + errorText},
        {"existing, --force", image, true, {"--force"}, 0, kSucceeded},
        {"too small for the image",
         image,
         false,
         {"--size", "8M"},
         1,
         "Error 0x80000062" + errorText},
        // Room for the image, but not for the image and the files beside it: found when
        // the disk is laid out.
        {"too small for the files",
         big,
         false,
         {"--size", "36M"},
         1,
         "Error 0x80000062" + errorText},
        {"given size", image, false, {"--size", "40M"}, 0, kSucceeded},
    };
    for (const sCase& c : cases) {
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        // The earlier file must survive every failed run unchanged.
        if (c.existing) WriteText(disk, "earlier\n");
        std::vector<std::string> arguments{c.image, "--to-file", disk, "--yes"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const sCliRun run = RunCli(arguments, dir.Path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_TRUE(fs::is_empty(dir / "tmp")) << c.what;
        // Writing to a file touches no stick, so the mounted stick folder stays empty.
        EXPECT_TRUE(fs::is_empty(root)) << c.what;  // no stick is touched
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir / "out"))
            left.push_back(entry.path().filename().string());
        if (c.exitCode != 0) {
            // After a failure only the earlier file may remain; a new run leaves no partial image
            // behind.
            EXPECT_EQ(left, c.existing ? std::vector<std::string>{"stick.img"}
                                       : std::vector<std::string>{})
                << c.what;
            if (c.existing) {
                EXPECT_EQ(ReadText(disk), "earlier\n") << c.what;
            }
            continue;
        }
        EXPECT_EQ(left, std::vector<std::string>{"stick.img"}) << c.what;
        // The first sector holds the partition table: offset 446 is the first entry's boot
        // indicator, offset 450 (446 + 4) is its type byte, and the last two bytes are the 0x55
        // 0xAA signature.
        const std::string sector = ReadText(disk).substr(0, 512);
        EXPECT_EQ(sector[446], '\x80') << c.what;  // one active partition
        EXPECT_EQ(sector[450], '\x0c') << c.what;  // FAT32
        EXPECT_EQ(sector.substr(510), "\x55\xaa") << c.what;
        // Only the "given size" case has two options, so only its file is checked against 40 MiB
        // (41943040 bytes).
        if (c.options.size() == 2) {
            EXPECT_EQ(fs::file_size(disk), 40u << 20) << c.what;
        }
    }
}

// A stick image that cannot be made: the program says so, the folder it was to go in
// holds what it held before (an existing file given with --force unchanged), and the
// temporary folder is empty.
TEST_F(CliWrite, ToAFileThatCannotBeMade) {
    if (liveimage::HaveTool("mformat") == false || !fs::exists("/usr/lib/syslinux/mbr/mbr.bin"))
        GTEST_SKIP() << "mtools or syslinux-common is missing";
    // Each folder is a volume of its own where this machine can mount one, so that it
    // can be made read-only for root too, whom permissions do not stop.
    std::optional<cTmpfsMount> tmpVolume, outVolume;
    // Only root can mount these volumes; other users fall back to folder permissions.
    if (::geteuid() == 0) {
        tmpVolume.emplace(dir / "tmp", "64m");
        outVolume.emplace(dir / "out", "64m");
    }
    fs::create_directories(dir / "out");
    // A mounted volume is remounted read-only or read-write, because root ignores permissions.
    // Otherwise the owner's write bit is removed or put back.
    auto setWritable = [](const std::optional<cTmpfsMount>& volume, const std::string& folder,
                          bool writable) {
        if (volume && volume->Mounted()) {
            toolprocess::Run({toolprocess::FindTool("mount"), "-o",
                              writable ? "remount,rw" : "remount,ro", folder});
            return;
        }
        fs::permissions(folder, writable ? fs::perms::owner_all
                                         : fs::perms::owner_read | fs::perms::owner_exec);
    };
    const std::string disk = dir / "out/stick.img";
    struct sCase {
        const char* what;
        bool readOnlyTmp;
        bool readOnlyOut;
        std::vector<std::string> options;
        std::string err;  // a line the program prints on its error stream
    };
    const sCase cases[] = {
        {"read-only temporary folder", true, false, {}, "no folder for the stick's files"},
        {"read-only target folder", false, true, {}, "quovane-cli write: result 0x"},
        {"too small", false, false, {"--size", "8M"}, "quovane-cli write: result 0x80000062"},
    };
    for (const sCase& c : cases) {
        // Each case runs twice: once with no earlier file, and once with an earlier file that
        // --force would replace.
        for (const bool existing : {false, true}) {
            const std::string what = std::string(c.what) + (existing ? ", --force" : "");
            // The folder's contents are removed but the folder is kept, since it may be a mount
            // point.
            for (const auto& entry : fs::directory_iterator(dir / "out"))
                fs::remove_all(entry.path());
            if (existing) WriteText(disk, "earlier\n");
            const std::string before = StickListing(dir / "out");
            if (c.readOnlyTmp) setWritable(tmpVolume, dir / "tmp", false);
            if (c.readOnlyOut) setWritable(outVolume, dir / "out", false);
            std::vector<std::string> arguments{image, "--to-file", disk, "--yes"};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            if (existing) arguments.push_back("--force");
            const sCliRun run = RunCli(arguments, dir.Path());
            // Write access is restored before any check, so the next case and the scratch folder's
            // removal find both folders writable.
            setWritable(tmpVolume, dir / "tmp", true);
            setWritable(outVolume, dir / "out", true);

            EXPECT_EQ(run.exitCode, 1) << what << "\n" << run.err;
            // Denied or write-protected, as the user's rights make it.
            EXPECT_NE(run.out.find("when creating the USB Brisolt Disk"), std::string::npos)
                << what << "\n"
                << run.out;
            EXPECT_NE(run.err.find(c.err), std::string::npos) << what << "\n" << run.err;
            EXPECT_EQ(StickListing(dir / "out"), before) << what;
            if (existing) {
                EXPECT_EQ(ReadText(disk), "earlier\n") << what;
            }
            // An empty listing means the job left nothing behind in the temporary folder.
            EXPECT_EQ(StickListing(dir / "tmp"), "") << what;
            EXPECT_TRUE(fs::is_empty(root)) << what;  // no stick is touched
        }
    }
}

}  // namespace

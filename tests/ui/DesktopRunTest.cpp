// The real quovane program on a virtual X display, used as a new user would: on a
// made-up machine whose USB stick is a tmpfs, it lists the stick, takes the image from
// its file dialog, writes it with a moving progress bar, asks before overwriting on a
// second run, and reports success; the stick then passes quovane-cli check.
//
// Runs under xvfb-run (see CMakeLists.txt); xdotool plays the user. What the program
// shows is read from its trace lines (QUOVANE_TRACE), which name every drive line,
// progress position, question, answer and message as the dialog shows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/drives/FakeSystem.h"
#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/support/ToolProcess.h"
#include "tests/writer/DiskFixture.h"
#include "tests/writer/LiveImageFixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kProduct = QUOVANE_PRODUCT_DIR;
// The helpers built for the tests, which take the made-up machine's settings (the
// product's own ignore them), with the files that ship beside them.
const std::string kTestProduct = QUOVANE_TEST_PRODUCT_DIR;
const std::string kTitle = "Tavrel USB Brisolt Disk Maker";
constexpr auto kPatience = 120s;

// The program's trace, read as it grows.
class cTrace {
public:
    explicit cTrace(std::string path) : m_path(std::move(path)) {}

    // Waits for a line that starts with prefix after the lines seen so far; the line.
    std::string WaitFor(const std::string& prefix) {
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < giveUp) {
            const std::vector<std::string> lines = Lines();
            for (size_t i = m_seen; i < lines.size(); ++i) {
                if (lines[i].rfind(prefix, 0) == 0) {
                    m_seen = i + 1;
                    return lines[i];
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        return "";
    }

    std::vector<std::string> Lines() const {
        std::istringstream text(ReadText(m_path));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    std::string Text() const { return ReadText(m_path); }

private:
    std::string m_path;
    size_t m_seen = 0;
};

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// xdotool with its output; "" when it failed.
std::string XDo(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string output;
    if (toolprocess::Capture(argv, output) != 0) return "";
    return Trimmed(output);
}

// The windows with a title, as xdotool lists them, waiting until there are count.
std::vector<std::string> WindowsNamed(const std::string& title, size_t count) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    std::vector<std::string> windows;
    while (std::chrono::steady_clock::now() < giveUp) {
        std::istringstream found(XDo({"search", "--onlyvisible", "--name", "^" + title + "$"}));
        windows.clear();
        for (std::string id; found >> id;) windows.push_back(id);
        if (windows.size() >= count) break;
        std::this_thread::sleep_for(100ms);
    }
    return windows;
}

// A click at a place of the main window given in the window's own proportions of its
// 230 x 250 dialog units.
void ClickAtUnits(const std::string& window, double x, double y) {
    std::istringstream geometry(XDo({"getwindowgeometry", "--shell", window}));
    int width = 0;
    int height = 0;
    for (std::string line; std::getline(geometry, line);) {
        if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
    }
    XDo({"mousemove", "--window", window, std::to_string(static_cast<int>(x * width / 230)),
         std::to_string(static_cast<int>(y * height / 250))});
    XDo({"click", "1"});
}

// Keys go to the focused window through the XTEST extension, press and release alike:
// a key sent to a named window that closes on its press would have its release sent
// elsewhere, and the server would repeat the key for ever.
void Key(const std::string& window, const std::string& key) {
    XDo({"windowfocus", "--sync", window});
    XDo({"key", "--clearmodifiers", key});
}

// Presses a key in the window that opened last with the title (a message box shares
// the main window's title and is listed after it).
void KeyInNewest(const std::string& title, size_t count, const std::string& key) {
    const std::vector<std::string> windows = WindowsNamed(title, count);
    ASSERT_GE(windows.size(), count);
    Key(windows.back(), key);
}

void Screenshot(const std::string& name) {
    const std::string import = toolprocess::FindTool("import");
    if (import.empty()) return;
    fs::create_directories(QUOVANE_PICTURE_DIR);
    toolprocess::Run({import, "-window", "root", std::string(QUOVANE_PICTURE_DIR) + "/" + name});
}

// The progress positions the dialog showed, in order, from its trace.
std::vector<unsigned> ProgressShown(const cTrace& trace, size_t fromLine) {
    std::vector<unsigned> shown;
    const std::vector<std::string> lines = trace.Lines();
    for (size_t i = fromLine; i < lines.size(); ++i)
        if (lines[i].rfind("trace: dialog: progress 0x", 0) == 0)
            shown.push_back(static_cast<unsigned>(std::stoul(lines[i].substr(26), nullptr, 16)));
    return shown;
}

TEST(DesktopRun, WritesAStickAsAUserWould) {
    if (::geteuid() != 0) GTEST_SKIP() << "the stick is a tmpfs, which needs root";
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (toolprocess::FindTool("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    if (const std::string missing = liveimage::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    for (const char* program : {"quovane", "quovane-cli"})
        ASSERT_TRUE(fs::exists(kProduct + "/" + program)) << program << " is not built";
    for (const char* helper : {"quovane-activate", "quovane-syslinux", "grub.exe"})
        ASSERT_TRUE(fs::exists(kTestProduct + "/" + helper)) << helper << " is not built";

    // The machine: a USB disk sdb whose partition is mounted on a tmpfs, a disk file
    // with a partition table for its boot sector, the boot-loader installer stood in
    // for (extlinux needs a real FAT volume).
    cScratchDir dir;
    cFakeSystem system;
    const std::string stick = dir / "stick";
    cTmpfsMount tmpfs(stick, "64m");
    if (!tmpfs.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    system.AddDisk({.name = "sdb", .sectors = 131072, .partitions = {129024}});
    system.Mount("sdb1", stick);
    MakeMbrDisk((system.Folder() / "dev/sdb").string(), 0x00, 0x00);
    fs::create_directories(dir / "tmp");
    cEnvOverride tmp("TMPDIR", dir / "tmp");
    cEnvOverride product("QUOVANE_PRODUCT_DIR", kTestProduct);
    const std::string installerLog = dir / "extlinux.log";
    // The installer is handed the stick's folder as an open descriptor: it logs the
    // folder that descriptor is.
    WriteText(dir / "extlinux",
              "#!/bin/sh\nprintf '%s\\n' \"$1\" \"$(readlink \"$2\")\" > '" + installerLog + "'\n");
    fs::permissions(dir / "extlinux", fs::perms::owner_all);
    cEnvOverride installer("QUOVANE_SYSLINUX_INSTALLER", dir / "extlinux");
    WriteText(dir / "mbr.bin", PatternBytes(440));
    cEnvOverride bootCode("QUOVANE_SYSLINUX_MBR", dir / "mbr.bin");
    cEnvOverride trace("QUOVANE_TRACE", "1");
    cEnvOverride language("LC_ALL", "en_GB.UTF-8");
    cEnvOverride platform("QT_QPA_PLATFORM", "xcb");
    // In a sanitizer build: what system libraries keep to the end is not a leak of ours.
    cEnvOverride leaks("LSAN_OPTIONS", "suppressions=" + std::string(QUOVANE_SOURCE_DIR) +
                                           "/tests/ui/lsan-system-libraries.supp");

    const std::string image = dir / "rescue.iso";
    ASSERT_TRUE(liveimage::MakeLiveImage(dir.Path(), image));

    // The program starts and lists the stick.
    toolprocess::sStreams streams;
    streams.output = dir / "quovane.log";
    streams.errorsWithOutput = true;
    toolprocess::cTool program({kProduct + "/quovane"}, streams);
    ASSERT_TRUE(program.Started());
    cTrace log(dir / "quovane.log");
    const std::string driveLine = log.WaitFor("trace: dialog: drive ");
    EXPECT_EQ(driveLine, "trace: dialog: drive " + stick + "/ (Generic  Flash Disk      ) (63 MB)")
        << log.Text();
    ASSERT_NE(log.WaitFor("trace: dialog: idle"), "") << log.Text();
    const std::vector<std::string> main = WindowsNamed(kTitle, 1);
    ASSERT_EQ(main.size(), 1u) << log.Text();
    Screenshot("desktop-idle.png");

    // Browse, and the image typed into the file dialog's name box.
    ClickAtUnits(main[0], 181, 108);
    const std::vector<std::string> files = WindowsNamed("Open", 1);
    ASSERT_EQ(files.size(), 1u) << log.Text();
    Key(files[0], "ctrl+a");
    XDo({"type", "--delay", "20", image});
    Key(files[0], "Return");
    ASSERT_EQ(log.WaitFor("trace: dialog: image "), "trace: dialog: image " + image) << log.Text();

    // START: the job runs, the bar moves, success is reported.
    const size_t firstJob = log.Lines().size();
    ClickAtUnits(main[0], 114, 220);
    ASSERT_NE(log.WaitFor("trace: dialog: job started on " + stick + "/"), "") << log.Text();
    const std::string success =
        "trace: dialog: message Tavrel USB Brisolt Disk has been successfully created";
    ASSERT_EQ(log.WaitFor(success), success) << log.Text();
    Screenshot("desktop-success.png");
    // The bar moved through many positions up to the full bar (the image rebuild reports
    // inside its own slice, so the positions are not all in order).
    const std::vector<unsigned> progress = ProgressShown(log, firstJob);
    EXPECT_GE(std::set<unsigned>(progress.begin(), progress.end()).size(), 6u) << log.Text();
    ASSERT_FALSE(progress.empty()) << log.Text();
    EXPECT_EQ(progress.back(), 100u);
    KeyInNewest(kTitle, 2, "Return");
    ASSERT_NE(log.WaitFor("trace: dialog: idle"), "") << log.Text();

    // A second run finds the files: the overwrite question, answered Yes.
    ClickAtUnits(main[0], 114, 220);
    ASSERT_NE(log.WaitFor("trace: dialog: question Some files (such as "), "") << log.Text();
    Screenshot("desktop-question.png");
    KeyInNewest(kTitle, 2, "Return");
    EXPECT_EQ(log.WaitFor("trace: dialog: answer "), "trace: dialog: answer 0x00004000");
    ASSERT_EQ(log.WaitFor(success), success) << log.Text();
    KeyInNewest(kTitle, 2, "Return");
    ASSERT_NE(log.WaitFor("trace: dialog: idle"), "") << log.Text();

    // Escape ends the program.
    Key(main[0], "Escape");
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!program.Ended() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(program.Wait(), 0) << log.Text();

    // The stick is finished.
    std::string checked;
    EXPECT_EQ(toolprocess::Capture({kProduct + "/quovane-cli", "check", stick + "/"}, checked), 0)
        << checked;
    EXPECT_TRUE(fs::exists(stick + "/brisolt/brisoltusb.iso"));
    EXPECT_EQ(ReadText(stick + "/brisolt/brisolt.iso"), ReadText(image));
    EXPECT_EQ(ReadText(installerLog), "--install\n" + stick + "\n");
    EXPECT_EQ(ReadText((system.Folder() / "dev/sdb").string())[446], '\x80');
}

}  // namespace

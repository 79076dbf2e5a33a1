// The proof that a stick made by the whole job boots: the job writes into a stick
// folder and marks a disk file's first partition active; mtools and the syslinux
// installer then stand in for the kernel's vfat driver and the boot-loader helper,
// and QEMU boots the disk file through syslinux, memdisk and the small image's own
// isolinux, which reads its configuration. A stick image made by quovane-cli
// --to-file, without root rights, boots the same way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"
#include "tests/support/ToolProcess.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;
using toolprocess::FindTool;
using toolprocess::RunTool;

namespace {

const char* kIsolinux = "/usr/lib/ISOLINUX/isolinux.bin";
const char* kLdlinux = "/usr/lib/syslinux/modules/bios/ldlinux.c32";
const char* kMbr = "/usr/lib/syslinux/mbr/mbr.bin";
constexpr auto kBootLimit = std::chrono::seconds(120);

// The rescue image users feed us: live marker, a file system image of a few MiB,
// help pages, the boot configuration the job patches, isolinux with a boot-info table
// that talks on the serial line.
bool MakeRescueImage(const std::string& xorriso, const std::string& src, const std::string& image) {
    fs::create_directories(src + "/boot/isolinux");
    fs::create_directories(src + "/boot/grub/cfg");
    fs::create_directories(src + "/brisolt/help/pages");
    WriteText(src + "/livecd", "live system marker\n");
    WriteText(src + "/image.squashfs", std::string(3u << 20, 'S'));
    WriteText(src + "/brisolt/help/index.html", "<p>help</p>\n");
    WriteText(src + "/brisolt/help/pages/usage.txt", "how to use it\n");
    WriteText(src + "/boot/grub/cfg/boot_from_hard.cfg",
              "set timeout=0\nroot (hd0)\nchainloader +1\n");
    fs::copy_file(kIsolinux, src + "/boot/isolinux/isolinux.bin");
    fs::copy_file(kLdlinux, src + "/boot/isolinux/ldlinux.c32");
    // A default that names nothing: "Loading rescue-shell... failed" on the serial line
    // shows that isolinux found and read this file.
    WriteText(src + "/boot/isolinux/isolinux.cfg",
              "SERIAL 0 115200\nDEFAULT rescue-shell\nPROMPT 0\n");
    return RunTool({xorriso, "-as", "mkisofs", "-quiet", "-J", "-joliet-long", "-V", "RESCUE", "-b",
                    "boot/isolinux/isolinux.bin", "-c", "boot/isolinux/boot.cat", "-no-emul-boot",
                    "-boot-load-size", "4", "-boot-info-table", "-o", image, src}) == 0;
}

// A tmpfs of a fixed size on the stick folder when we may mount one, so that the
// job meets real free space; a plain folder otherwise.
class cStickFolder {
public:
    cStickFolder(const std::string& dir, const std::string& mount, const std::string& umount)
        : m_dir(dir) {
        fs::create_directories(dir);
        if (::geteuid() != 0 || mount.empty() || umount.empty()) return;
        if (RunTool({mount, "-t", "tmpfs", "-o", "size=48m", "none", dir}) == 0) m_umount = umount;
    }
    ~cStickFolder() {
        if (!m_umount.empty()) RunTool({m_umount, m_dir});
    }
    cStickFolder(const cStickFolder&) = delete;
    cStickFolder& operator=(const cStickFolder&) = delete;

private:
    std::string m_dir;
    std::string m_umount;
};

// The system's own file and process hooks, installed for the life of the object.
class cSystemHooks {
public:
    cSystemHooks() : m_previous(Hooks()) { InstallHooks(SystemHookTable()); }
    ~cSystemHooks() { InstallHooks(m_previous); }
    cSystemHooks(const cSystemHooks&) = delete;
    cSystemHooks& operator=(const cSystemHooks&) = delete;

private:
    sHookTable m_previous;
};

// Where in the serial log each stage of the boot shows; npos when it does not.
struct sBootTrace {
    size_t syslinux, memdisk, image, isolinux, config;
};

sBootTrace FindStages(const std::string& log) {
    sBootTrace trace{};
    trace.syslinux = log.find("SYSLINUX ");
    trace.memdisk = log.find("Loading /brisolt/grub.exe... ok");
    trace.image = log.find("Loading /brisolt/brisoltusb.iso...ok");
    trace.isolinux =
        trace.image == std::string::npos ? std::string::npos : log.find("ISOLINUX ", trace.image);
    trace.config = trace.isolinux == std::string::npos
                       ? std::string::npos
                       : log.find("Loading rescue-shell... failed", trace.isolinux);
    return trace;
}

// Boots the disk file in QEMU and hands back what reached the serial line, stopping as
// soon as the small image's boot loader has read its configuration.
std::string BootAndRead(const std::string& timeoutTool, const std::string& qemuTool,
                        const std::string& disk, const std::string& folder) {
    const std::string serial = folder + "/serial.log";
    toolprocess::cTool qemu({timeoutTool, "-k", "5", std::to_string(kBootLimit.count()), qemuTool,
                             "-m", "512", "-display", "none", "-no-reboot", "-drive",
                             "file=" + disk + ",format=raw", "-serial", "file:" + serial},
                            "", folder + "/qemu.log");
    if (!qemu.Started()) return "";
    const auto giveUp = std::chrono::steady_clock::now() + kBootLimit + std::chrono::seconds(10);
    while (!qemu.Ended() && FindStages(ReadText(serial)).config == std::string::npos &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    qemu.Signal(SIGTERM);  // timeout hands it on to QEMU
    qemu.Wait();
    return ReadText(serial);
}

void ExpectBootedInOrder(const std::string& log) {
    const sBootTrace trace = FindStages(log);
    EXPECT_NE(trace.syslinux, std::string::npos) << log;
    ASSERT_NE(trace.memdisk, std::string::npos) << log;
    ASSERT_NE(trace.image, std::string::npos) << log;
    EXPECT_LT(trace.syslinux, trace.memdisk) << log;
    EXPECT_LT(trace.memdisk, trace.image) << log;
    EXPECT_NE(trace.isolinux, std::string::npos) << log;
    EXPECT_NE(trace.config, std::string::npos) << log;
}

TEST(StickBoots, AfterTheWholeJob) {
    std::map<std::string, std::string> tool;
    for (const char* name : {"xorriso", "qemu-system-x86_64", "mcopy", "syslinux", "sfdisk",
                             "mkfs.fat", "dd", "timeout", "mount", "umount"})
        tool[name] = FindTool(name);
    for (const char* name : {"xorriso", "qemu-system-x86_64", "mcopy", "syslinux", "sfdisk",
                             "mkfs.fat", "dd", "timeout"})
        if (tool[name].empty()) GTEST_SKIP() << name << " is not installed";
    for (const char* file : {kIsolinux, kLdlinux, kMbr})
        if (!fs::exists(file)) GTEST_SKIP() << file << " is missing (isolinux, syslinux-common)";
    // The product files beside the helpers built for the tests, which the made-up
    // machine reaches.
    const std::string product = QUOVANE_TEST_PRODUCT_DIR;
    if (!fs::exists(product + "/grub.exe") || !fs::exists(product + "/syslinux.cfg"))
        GTEST_SKIP() << "the build's product folder lacks grub.exe or syslinux.cfg";

    cScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    for (const char* name : {"tmp", "dev", "system"}) fs::create_directories(dir / name);
    cEnvOverride tmp{"TMPDIR", dir / "tmp"};
    cEnvOverride dev{"QUOVANE_DEV", dir / "dev"};
    cEnvOverride productDir{"QUOVANE_PRODUCT_DIR", product};
    const std::string image = dir / "rescue.iso";
    ASSERT_TRUE(MakeRescueImage(tool["xorriso"], dir / "src", image));

    // The stick's disk: a dos label with one FAT32 partition, not yet active; the job
    // must mark it so, or the master boot record finds nothing to start.
    const std::string disk = dir / "dev/sdc";
    WriteText(disk, "");
    fs::resize_file(disk, 64u << 20);
    WriteText(dir / "label.sfdisk", "label: dos\nstart=2048, type=c\n");
    ASSERT_EQ(RunTool({tool["sfdisk"], "-q", disk}, dir / "label.sfdisk"), 0);

    const std::string stick = dir / "stick";
    cStickFolder stickFolder(stick, tool["mount"], tool["umount"]);
    cFakeMounts mounts(dir / "system");
    mounts.Mount(stick, mounts.AddDevice("sdc", 1));
    cSystemHooks hooks;
    cRecordingProxy proxy;
    cScriptedDiskMgr writer;  // formatting and the boot loader need a real vfat stick
    writer.real = {"ActivatePartition", "CheckFreeSpace",   "CopyImageToTemp", "CopyWithProgress",
                   "ProcessUsbIso",     "CopyImageToDrive", "RenameLiveMarker"};
    uint8_t stop = 0;
    int32_t detail = 0;
    ASSERT_EQ(writer.CreateUsbDisk(image, stick + "/", 2, &proxy, &detail, &stop), kResultOk);
    ASSERT_EQ(ReadText(disk)[446], '\x80');

    // The kernel's vfat driver and the boot-loader helper, stood in for.
    cEnvOverride mtools{"MTOOLS_SKIP_CHECK", "1"};
    ASSERT_EQ(RunTool({tool["mkfs.fat"], "-F", "32", "--offset", "2048", disk,
                       std::to_string(63 * 1024)}),
              0);
    std::vector<std::string> copy = {tool["mcopy"], "-s", "-i", disk + "@@1M"};
    for (const auto& entry : fs::directory_iterator(stick)) copy.push_back(entry.path().string());
    copy.push_back("::/");
    const std::string toolLog = dir / "tools.log";
    ASSERT_EQ(RunTool(copy, "", toolLog), 0) << ReadText(toolLog);
    ASSERT_EQ(RunTool({tool["syslinux"], "--install", "--offset", "1048576", disk}, "", toolLog), 0)
        << ReadText(toolLog);
    ASSERT_EQ(RunTool({tool["dd"], std::string("if=") + kMbr, "of=" + disk, "bs=440", "count=1",
                       "conv=notrunc"}),
              0);

    ExpectBootedInOrder(BootAndRead(tool["timeout"], tool["qemu-system-x86_64"], disk, dir.Path()));
}

// quovane-cli write --to-file, run by a user without root rights (nobody, when the tests
// run as root): the file it makes boots as a stick does.
TEST(StickBoots, ImageFileMadeWithoutRootRights) {
    std::map<std::string, std::string> tool;
    for (const char* name :
         {"xorriso", "qemu-system-x86_64", "mformat", "mcopy", "syslinux", "timeout", "setpriv"})
        tool[name] = FindTool(name);
    for (const char* name :
         {"xorriso", "qemu-system-x86_64", "mformat", "mcopy", "syslinux", "timeout"})
        if (tool[name].empty()) GTEST_SKIP() << name << " is not installed";
    const bool asNobody = ::geteuid() == 0;
    if (asNobody && tool["setpriv"].empty()) GTEST_SKIP() << "setpriv is not installed";
    for (const char* file : {kIsolinux, kLdlinux, kMbr})
        if (!fs::exists(file)) GTEST_SKIP() << file << " is missing (isolinux, syslinux-common)";
    const std::string built = QUOVANE_PRODUCT_DIR;
    for (const char* file : {"quovane-cli", "grub.exe", "syslinux.cfg"})
        if (!fs::exists(built + "/" + file)) GTEST_SKIP() << file << " is not built";

    // Everything the user reads is open to all, the program too: a copy in a product
    // folder of its own, whatever the rights on the way to the build.
    cScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    fs::permissions(dir.Path(), fs::perms::all);
    const std::string product = dir / "product";
    fs::create_directories(product);
    for (const char* file : {"quovane-cli", "grub.exe", "syslinux.cfg"})
        fs::copy_file(built + "/" + file, product + "/" + file);
    for (const char* folder : {"tmp", "out"}) {
        fs::create_directories(dir / folder);
        fs::permissions(dir / folder, fs::perms::all);
    }
    const std::string image = dir / "rescue.iso";
    ASSERT_TRUE(MakeRescueImage(tool["xorriso"], dir / "src", image));
    cEnvOverride tmp{"TMPDIR", dir / "tmp"};
    cEnvOverride productDir{"QUOVANE_PRODUCT_DIR", product};

    const std::string disk = dir / "out/stick.img";
    std::vector<std::string> argv{product + "/quovane-cli", "write", image, "--to-file", disk};
    if (asNobody)
        argv.insert(argv.begin(),
                    {tool["setpriv"], "--reuid=65534", "--regid=65534", "--clear-groups"});
    std::string output;
    ASSERT_EQ(toolprocess::Capture(argv, output, true), 0) << output;
    EXPECT_NE(output.find("has been successfully created"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));

    ExpectBootedInOrder(BootAndRead(tool["timeout"], tool["qemu-system-x86_64"], disk, dir.Path()));
}

}  // namespace

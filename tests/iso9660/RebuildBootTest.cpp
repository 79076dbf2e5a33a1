// Images made by xorriso, edited the way the disk writer edits them, rewritten in place
// by the engine, then judged by other readers and booted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "iso9660/cIso9660.h"
#include "tests/iso9660/WriterTestSupport.h"
#include "tests/support/ToolProcess.h"

using namespace writetest;

namespace {

constexpr uint32_t kBothOptions = cIso9660::PatchBootInfoTable | cIso9660::PadImageTail;
constexpr int64_t kFixedTime = 1275395696;
const char* const kIsolinuxBin = "/usr/lib/ISOLINUX/isolinux.bin";
const char* const kLdlinux = "/usr/lib/syslinux/modules/bios/ldlinux.c32";

bool HaveImageTools() {
    return HaveTool("xorriso") && fs::exists(kIsolinuxBin) && fs::exists(kLdlinux);
}

// A bootable live-CD-like image: isolinux with a boot-information table and a serial
// console, the live system's large files, and small files before and after them.
// With hideBootImage the boot image is in no directory, so the engine holds it detached.
std::string MakeRescueImage(const cScratchDir& dir, bool hideBootImage) {
    const std::string src = dir / "src";
    fs::create_directories(src + "/boot/isolinux");
    fs::copy_file(kIsolinuxBin, src + "/boot/isolinux/isolinux.bin");
    fs::copy_file(kLdlinux, src + "/boot/isolinux/ldlinux.c32");
    WriteFile(src + "/boot/isolinux/isolinux.cfg", "SERIAL 0 115200\nPROMPT 0\n");
    WriteFile(src + "/boot/grub/cfg/boot_from_hard.cfg", "title usb\nroot (hd0)\nkernel /x\n");
    WriteFile(src + "/livecd", PatternBytes(3 * 1024 * 1024 + 100, 1));
    WriteFile(src + "/image.squashfs", PatternBytes(2 * 1024 * 1024, 2));
    WriteFile(src + "/brisolt/help/index.html", PatternBytes(5000, 3));
    WriteFile(src + "/a-first.txt", "first\n");
    WriteFile(src + "/zz/after-the-large-files.bin", PatternBytes(70000, 4));
    WriteFile(src + "/zz/empty", "");
    const std::string image = dir / "rescue.iso";
    std::vector<std::string> make{"xorriso", "-as",          "mkisofs", "-quiet",
                                  "-J",      "-joliet-long", "-V",      "RESCUE"};
    if (hideBootImage)
        make.insert(make.end(), {"-hide", "isolinux.bin", "-hide-joliet", "isolinux.bin"});
    make.insert(make.end(),
                {"-b", "boot/isolinux/isolinux.bin", "-c", "boot/isolinux/boot.cat",
                 "-no-emul-boot", "-boot-load-size", "4", "-boot-info-table", "-o", image, src});
    auto r = RunCommand(make);
    return r.exitCode == 0 ? image : "";
}

// Every file of the image as xorriso extracts it (Joliet names), for comparison later.
FileMap ExtractReference(const std::string& image, const cScratchDir& dir) {
    const std::string ref = dir / "reference";
    RunCommand(
        {"xorriso", "-read_fs", "norock", "-indev", image, "-osirrox", "on", "-extract", "/", ref});
    RunCommand({"chmod", "-R", "u+w", ref});
    FileMap files;
    for (const auto& entry : fs::recursive_directory_iterator(ref))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), ref).string()] = entry.path().string();
    return files;
}

// The copy tool's edits: the live system's files out, the boot configuration replaced.
void EditLikeTheDiskWriter(cIso9660& engine, const std::string& patchedCfg) {
    ASSERT_EQ(engine.RemoveNode("livecd"), 0);
    ASSERT_EQ(engine.RemoveNode("image.squashfs"), 0);
    ASSERT_EQ(engine.RemoveNode("brisolt"), 0);
    ASSERT_EQ(engine.RemoveNode("boot/grub/cfg/boot_from_hard.cfg"), 0);
    ASSERT_NE(engine.AddFile(patchedCfg.c_str(), "boot/grub/cfg/boot_from_hard.cfg"), nullptr);
}

uint32_t Le32At(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return v;
}

class cRecordingEngine : public cIso9660 {
public:
    cRecordingEngine() : cIso9660(kBothOptions) {}
    int ReportProgress(int percent) override {
        seen.push_back(percent);
        return 0;
    }
    std::vector<int> seen;
};

// Boots the image in QEMU and waits for the ISOLINUX banner on the serial port.
bool BootsToIsolinux(const std::string& image, const cScratchDir& dir, std::string& log) {
    const std::string serial = dir / "serial.log";
    std::remove(serial.c_str());
    {
        // Ended (through timeout, which hands the signal on to QEMU) when the object goes.
        toolprocess::cTool qemu({toolprocess::FindTool("timeout"), "60",
                                 toolprocess::FindTool("qemu-system-x86_64"), "-m", "256",
                                 "-display", "none", "-no-reboot", "-cdrom", image, "-boot", "d",
                                 "-serial", "file:" + serial});
        for (int i = 0; i < 600 && !qemu.Ended(); ++i) {
            if (ReadFile(serial).find("ISOLINUX") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    log = ReadFile(serial);
    return log.find("ISOLINUX") != std::string::npos;
}

}  // namespace

TEST(RebuildImage, EditedImagePassesReadersAndRewritesWithoutMoves) {
    if (!HaveImageTools()) GTEST_SKIP() << "needs xorriso and the isolinux files";
    cScratchDir dir;
    const std::string image = MakeRescueImage(dir, false);
    ASSERT_FALSE(image.empty());
    FileMap reference = ExtractReference(image, dir);
    const std::string originalLoader = ReadFile(reference.at("boot/isolinux/isolinux.bin"));
    for (const char* gone :
         {"livecd", "image.squashfs", "brisolt/help/index.html", "boot/grub/cfg/boot_from_hard.cfg",
          "boot/isolinux/isolinux.bin", "boot/isolinux/boot.cat"})
        reference.erase(gone);
    const std::string patched = dir / "patched.cfg";
    WriteFile(patched, "title usb\nroot (hd1)\nkernel /x\n");
    reference["boot/grub/cfg/boot_from_hard.cfg"] = patched;

    ImageTime = kFixedTime;
    {
        cRecordingEngine engine;
        ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
        EditLikeTheDiskWriter(engine, patched);
        ASSERT_EQ(engine.WriteImage(), 0);
        EXPECT_GT(engine.MovedSectors(), 0u);
        ASSERT_GE(engine.seen.size(), 3u);
        EXPECT_EQ(std::vector<int>(engine.seen.end() - 3, engine.seen.end()),
                  (std::vector<int>{98, 99, 100}));
    }
    EXPECT_EQ(CheckWithReaders(image, reference, dir, true), "");

    // The boot catalog names the loader's new sector, and the loader's boot-information
    // table was given that sector; every other byte of the loader is unchanged.
    const std::string bytes = ReadFile(image);
    const uint32_t catalog = Le32At(bytes, 17 * 2048 + 71);
    EXPECT_EQ(catalog, 20u);
    const uint32_t loaderSector = Le32At(bytes, catalog * 2048 + 40);
    std::string loader = bytes.substr(size_t{loaderSector} * 2048, originalLoader.size());
    EXPECT_EQ(Le32At(loader, 12), loaderSector);
    loader.replace(12, 4, originalLoader.substr(12, 4));
    EXPECT_EQ(loader, originalLoader);
    if (HaveTool("dumpet")) {
        auto d = RunCommand({"dumpet", "-i", image});
        EXPECT_EQ(d.exitCode, 0) << d.output;
        EXPECT_NE(d.output.find("Load LBA: " + std::to_string(loaderSector) + " "),
                  std::string::npos)
            << d.output;
    }

    // A second rewrite without edits finds every file in place and writes the same image.
    {
        cRecordingEngine engine;
        ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
        ASSERT_EQ(engine.WriteImage(), 0);
        EXPECT_EQ(engine.MovedSectors(), 0u);
        EXPECT_GT(engine.seen.size(), 3u);
    }
    EXPECT_EQ(ReadFile(image), bytes);
}

// With ReleaseTailLater the old tail is cut off by a process of its own after the
// rewrite returns. The image is whole at once; an opening for writing waits for the cut
// and then finds the new length, so a second rewrite never races the first one's cut.
TEST(RebuildImage, TailCutLaterByAProcessOfItsOwn) {
    if (!HaveImageTools()) GTEST_SKIP() << "needs xorriso and the isolinux files";
    cScratchDir dir;
    const std::string image = MakeRescueImage(dir, false);
    ASSERT_FALSE(image.empty());
    FileMap reference = ExtractReference(image, dir);
    for (const char* gone : {"livecd", "image.squashfs", "brisolt/help/index.html",
                             "boot/isolinux/isolinux.bin", "boot/isolinux/boot.cat"})
        reference.erase(gone);
    const std::string patched = dir / "patched.cfg";
    WriteFile(patched, "title usb\nroot (hd1)\nkernel /x\n");
    reference["boot/grub/cfg/boot_from_hard.cfg"] = patched;
    // Bytes past the volume's end as well, 64 MiB: a tail that takes the cut a while.
    {
        std::ofstream out(image, std::ios::binary | std::ios::app);
        out << PatternBytes(size_t{64} << 20, 9);
    }

    {
        // The cut held back a while (a test build's seam), so that the opening below
        // comes before it for certain: it must wait for the cut, not read the old length.
        setenv("QUOVANE_CUT_DELAY_MS", "300", 1);
        cIso9660 engine(kBothOptions | cIso9660::ReleaseTailLater);
        ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
        EditLikeTheDiskWriter(engine, patched);
        const int written = engine.WriteImage();
        unsetenv("QUOVANE_CUT_DELAY_MS");
        ASSERT_EQ(written, 0);
    }
    uint64_t lengthSeen = 0;
    {
        cIso9660 next(kBothOptions);
        ASSERT_NE(next.OpenImage(image.c_str()), nullptr);
        lengthSeen = uint64_t{next.Image()->ImageSectors} * 2048;
    }
    const std::string bytes = ReadFile(image);
    const uint64_t imageBytes = uint64_t{Le32At(bytes, 16 * 2048 + 80)} * 2048;
    EXPECT_EQ(lengthSeen, imageBytes);
    EXPECT_EQ(fs::file_size(image), imageBytes);
    EXPECT_LT(imageBytes, uint64_t{1} << 20);
    EXPECT_EQ(CheckWithReaders(image, reference, dir, true), "");
}

TEST(RebuildImage, GrowingDirectoriesMoveTheDataUp) {
    if (!HaveImageTools()) GTEST_SKIP() << "needs xorriso and the isolinux files";
    cScratchDir dir;
    const std::string image = MakeRescueImage(dir, false);
    ASSERT_FALSE(image.empty());
    FileMap reference = ExtractReference(image, dir);
    reference.erase("boot/isolinux/isolinux.bin");
    reference.erase("boot/isolinux/boot.cat");
    ImageTime = kFixedTime;
    cIso9660 engine(kBothOptions);
    ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
    // Enough long names that the root directory grows by several sectors in both trees.
    for (int i = 0; i < 150; ++i) {
        const std::string name =
            "added-file-with-a-long-descriptive-name-" + std::to_string(i) + ".dat";
        const std::string disk = dir / ("added/" + name);
        WriteFile(disk,
                  PatternBytes(static_cast<size_t>(100 + i * 50), static_cast<uint32_t>(i + 10)));
        ASSERT_NE(engine.AddFile(disk.c_str(), name.c_str()), nullptr);
        reference[name] = disk;
    }
    ASSERT_EQ(engine.WriteImage(), 0);
    EXPECT_GT(engine.MovedSectors(), 0u);
    engine.CloseImage();
    EXPECT_EQ(CheckWithReaders(image, reference, dir, true), "");
}

TEST(RebuildImage, RebuiltImagesBootInQemu) {
    if (!HaveImageTools()) GTEST_SKIP() << "needs xorriso and the isolinux files";
    if (!HaveTool("qemu-system-x86_64")) GTEST_SKIP() << "qemu-system-x86_64 is not installed";
    // The boot image as a file of the tree, and held detached (in no directory).
    for (bool hidden : {false, true}) {
        cScratchDir dir;
        const std::string image = MakeRescueImage(dir, hidden);
        ASSERT_FALSE(image.empty());
        const std::string patched = dir / "patched.cfg";
        WriteFile(patched, "title usb\nroot (hd1)\n");
        ImageTime = kFixedTime;
        {
            cIso9660 engine(kBothOptions);
            IsoImage* opened = engine.OpenImage(image.c_str());
            ASSERT_NE(opened, nullptr);
            ASSERT_NE(opened->BootNode, nullptr);
            EXPECT_EQ(opened->BootNode->Name == nullptr, hidden);
            EditLikeTheDiskWriter(engine, patched);
            ASSERT_EQ(engine.WriteImage(), 0);
        }
        std::string log;
        EXPECT_TRUE(BootsToIsolinux(image, dir, log))
            << (hidden ? "detached: " : "in tree: ") << log;
        EXPECT_EQ(CheckWithReaders(image, {}, dir, true), "") << hidden;
    }
}

TEST(RebuildImage, FullDiskFailsTheWrite) {
    if (!HaveImageTools()) GTEST_SKIP() << "needs xorriso and the isolinux files";
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    cScratchDir dir;
    const std::string image = MakeRescueImage(dir, false);
    ASSERT_FALSE(image.empty());
    const std::string mount = dir / "small";
    fs::create_directories(mount);
    if (RunCommand({"mount", "-t", "tmpfs", "-o", "size=7M", "none", mount}).exitCode != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string onSmall = mount + "/rescue.iso";
    fs::copy_file(image, onSmall);
    const std::string big = dir / "big.bin";
    WriteFile(big, PatternBytes(4 * 1024 * 1024, 5));
    int result = 0;
    {
        cIso9660 engine(kBothOptions);
        ASSERT_NE(engine.OpenImage(onSmall.c_str()), nullptr);
        ASSERT_NE(engine.AddFile(big.c_str(), "big.bin"), nullptr);
        result = engine.WriteImage();
    }
    RunCommand({"umount", mount});
    EXPECT_EQ(result, -1);
}

TEST(RebuildImage, CommandLineEditsAndRefusals) {
    if (!HaveImageTools()) GTEST_SKIP() << "needs xorriso and the isolinux files";
    const std::string cli = std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli";
    if (!fs::exists(cli)) GTEST_SKIP() << "quovane-cli is not built";
    cScratchDir dir;
    const std::string image = MakeRescueImage(dir, false);
    ASSERT_FALSE(image.empty());
    const std::string before = ReadFile(image);
    const std::string patched = dir / "patched.cfg";
    WriteFile(patched, "root (hd1)\n");
    auto rebuild = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{cli, "iso", "rebuild", image};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCommand(argv);
    };

    // Refusals leave the image as it was, with one line saying why.
    struct sRefusal {
        std::vector<std::string> args;
        std::string says;
    };
    const sRefusal refusals[] = {
        {{"--remove", "no/such/file"}, "not in the image: no/such/file"},
        {{"--add", "../escape=" + patched}, "not a usable image path: ../escape"},
        {{"--add", "boot=" + patched}, "a directory in the image: boot"},
        {{"--add", "missing/dir/file=" + patched}, "no directory missing/dir in the image"},
        {{"--add", "x=" + (dir / "absent")}, "cannot read"},
    };
    for (const auto& r : refusals) {
        auto run = rebuild(r.args);
        EXPECT_EQ(run.exitCode, 1) << r.args.back();
        EXPECT_NE(run.output.find(r.says), std::string::npos)
            << r.args.back() << ": " << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_EQ(ReadFile(image), before);

    // An --add at an existing path replaces the file; progress reaches 100.
    auto run =
        rebuild({"--remove", "livecd", "--add", "/boot/grub/cfg/boot_from_hard.cfg=" + patched});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("100%"), std::string::npos) << run.output;
    auto x = RunCommand({"isoinfo", "-J", "-i", image, "-x", "/boot/grub/cfg/boot_from_hard.cfg"});
    EXPECT_EQ(x.output, "root (hd1)\n");
    EXPECT_EQ(CheckWithReaders(image, {{"boot/grub/cfg/boot_from_hard.cfg", patched}}, dir, true),
              "");
}

// One tool run that makes the disk; "DISK" in an argument stands for the disk file's
// path, and input (when not empty) is fed to the tool's standard input.
struct sDiskStep {
    std::vector<std::string> argv;
    std::string input;
};
struct sEmulationCase {
    const char* name;
    std::vector<sDiskStep> makeDisk;
    std::vector<std::string> bootFlags;  // how xorriso is asked to boot it
    uint8_t mediaType;
};
const sEmulationCase kEmulationCases[] = {
    {"1.44 MB diskette", {{{"mkfs.fat", "-C", "DISK", "1440"}, ""}}, {}, 2},
    {"hard disk",
     {{{"truncate", "-s", "2M", "DISK"}, ""},
      {{"sfdisk", "-q", "DISK"}, "label: dos\nstart=1, type=c\n"},
      {{"dd", "if=/dev/urandom", "of=DISK", "bs=512", "count=1", "seek=4095", "conv=notrunc",
        "status=none"},
       ""}},
     {"-hard-disk-boot"},
     4},
};

// Runs one step with its "DISK" arguments naming disk; its exit code.
int RunDiskStep(const sDiskStep& step, const std::string& disk, const cScratchDir& dir) {
    std::vector<std::string> argv = toolprocess::Resolved(step.argv);
    for (std::string& arg : argv)
        for (size_t at = 0; (at = arg.find("DISK", at)) != std::string::npos; at += disk.size())
            arg.replace(at, 4, disk);
    std::string input;
    if (!step.input.empty()) {
        input = dir / "step-input.txt";
        WriteFile(input, step.input);
    }
    toolprocess::cTool tool(argv, input);
    return tool.Wait();
}

TEST(RebuildImage, EmulatedDisksKeepTheirMediaAndWholeImage) {
    if (!HaveTool("xorriso") || !HaveTool("mkfs.fat") || !HaveTool("sfdisk"))
        GTEST_SKIP() << "needs xorriso, mkfs.fat and sfdisk";
    // The catalog counts one 512-byte sector for an emulated disk; the disk image itself
    // is far larger, and must be placed whole whether it lies in a directory or in none.
    for (const auto& c : kEmulationCases) {
        for (bool hidden : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (hidden ? ", in no directory" : ", in the tree"));
            cScratchDir dir;
            const std::string src = dir / "src";
            fs::create_directories(src);
            for (const sDiskStep& step : c.makeDisk)
                ASSERT_EQ(RunDiskStep(step, src + "/disk.img", dir), 0) << step.argv.front();
            const std::string disk = ReadFile(src + "/disk.img");
            WriteFile(src + "/readme.txt", "emulated\n");
            WriteFile(src + "/dropped.bin", PatternBytes(300000, 9));
            const std::string image = dir / "emulated.iso";
            std::vector<std::string> make{"xorriso", "-as", "mkisofs", "-quiet",
                                          "-J",      "-V",  "EMUL"};
            if (hidden) make.insert(make.end(), {"-hide", "disk.img", "-hide-joliet", "disk.img"});
            make.insert(make.end(), c.bootFlags.begin(), c.bootFlags.end());
            make.insert(make.end(), {"-b", "disk.img", "-c", "boot.cat", "-o", image, src});
            ASSERT_EQ(RunCommand(make).exitCode, 0);
            {
                cIso9660 engine(kBothOptions);
                ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
                ASSERT_EQ(engine.RemoveNode("dropped.bin"), 0);
                ASSERT_EQ(engine.WriteImage(), 0);
            }
            const std::string bytes = ReadFile(image);
            const uint32_t catalog = Le32At(bytes, 17 * 2048 + 71);
            EXPECT_EQ(static_cast<uint8_t>(bytes[catalog * 2048 + 33]), c.mediaType);
            EXPECT_EQ(static_cast<uint8_t>(bytes[catalog * 2048 + 38]), 1);
            const uint32_t loadSector = Le32At(bytes, catalog * 2048 + 40);
            EXPECT_TRUE(bytes.compare(size_t{loadSector} * 2048, disk.size(), disk) == 0);
            EXPECT_EQ(CheckWithReaders(image, {}, dir, true), "");
        }
    }
}

namespace {

// A rewrite that can't be carried out is refused while it is planned, and the image file
// keeps every byte; the reason tells which check refused it.
TEST(RebuildImage, RefusedRewriteLeavesTheImageUnchanged) {
    if (!HaveImageTools()) GTEST_SKIP() << "needs xorriso and the isolinux files";
    cScratchDir dir;
    const std::string image = MakeRescueImage(dir, false);
    ASSERT_FALSE(image.empty());
    const std::string before = ReadFile(image);
    const std::string disk = dir / "added.bin";

    struct sCase {
        const char* name;
        void (*spoil)(cIso9660& engine, const std::string& disk);
        enWriteFailure why;
    };
    const sCase cases[] = {
        {"data past the end",
         [](cIso9660& engine, const std::string&) {
             IsoNode* node = engine.FindNode(&engine.Image()->Root, "zz/after-the-large-files.bin",
                                             nullptr, cIso9660::kWholePath);
             ASSERT_NE(node, nullptr);
             node->Extent = engine.Image()->ImageSectors - 1;
         },
         enWriteFailure::kDataOutsideImage},
        {"disk file gone",
         [](cIso9660& engine, const std::string& file) {
             WriteFile(file, PatternBytes(10000, 7));
             ASSERT_NE(engine.AddFile(file.c_str(), "added.bin"), nullptr);
             fs::remove(file);
         },
         enWriteFailure::kDiskFileChanged},
        {"disk file shrunk",
         [](cIso9660& engine, const std::string& file) {
             WriteFile(file, PatternBytes(10000, 7));
             ASSERT_NE(engine.AddFile(file.c_str(), "added.bin"), nullptr);
             WriteFile(file, "short");
         },
         enWriteFailure::kDiskFileChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cIso9660 engine(kBothOptions);
        ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
        ASSERT_EQ(engine.RemoveNode("livecd"), 0);
        c.spoil(engine, disk);
        EXPECT_EQ(engine.WriteImage(), -1);
        EXPECT_EQ(engine.WriteFailure(), c.why);
        EXPECT_EQ(engine.MovedSectors(), 0u);
        EXPECT_TRUE(ReadFile(image) == before);
    }
}

// An image whose long names live in Rock Ridge alone would come out of a rebuild with
// 8.3 names: the command refuses before writing, unless told to go on.
TEST(RebuildImage, CommandRefusesToDropRockRidgeOnlyNames) {
    const std::string cli = std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli";
    if (!HaveTool("xorriso")) GTEST_SKIP() << "xorriso is not installed";
    if (!fs::exists(cli)) GTEST_SKIP() << "quovane-cli is not built";
    cScratchDir dir;
    WriteFile(dir / "src/boot/grub/i386-pc/part_acorn.mod", "module");
    WriteFile(dir / "src/readme.txt", "r");
    const std::string rockRidge = dir / "rr.iso";
    const std::string joliet = dir / "joliet.iso";
    ASSERT_EQ(
        RunCommand({"xorriso", "-as", "mkisofs", "-quiet", "-R", "-o", rockRidge, dir / "src"})
            .exitCode,
        0);
    ASSERT_EQ(
        RunCommand({"xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-o", joliet, dir / "src"})
            .exitCode,
        0);
    const std::string before = ReadFile(rockRidge);

    auto refused = RunCommand({cli, "iso", "rebuild", rockRidge});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("Rock Ridge"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("the image is unchanged"), std::string::npos) << refused.output;
    EXPECT_TRUE(ReadFile(rockRidge) == before);

    // With Joliet beside Rock Ridge the long names survive: no refusal.
    auto withJoliet = RunCommand({cli, "iso", "rebuild", joliet});
    EXPECT_EQ(withJoliet.exitCode, 0) << withJoliet.output;

    auto forced = RunCommand({cli, "iso", "rebuild", rockRidge, "--lose-long-names"});
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    auto listing = RunCommand({cli, "iso", "list", rockRidge});
    EXPECT_NE(listing.output.find("part_aco.mod"), std::string::npos) << listing.output;
}

}  // namespace

/*
 * Runs the whole ISO stage of writing a stick against real images built with external tools.
 * ProcessUsbIso opens the image, extracts the live files onto a scratch stick folder, copies
 * product files, patches the boot configuration through a temporary file, and rebuilds the image
 * without the extracted parts. Tests read the stick, list and extract the rebuilt image, and
 * inspect the proxy's progress and questions, the recorded hooks and the created-items list a
 * roll-back would use. Each test skips when tools are missing, and TMPDIR points at a fixture
 * folder so leftover temporary files show up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/PathJoin.h"
#include "tests/platform/ScratchDir.h"
#include "tests/support/ToolProcess.h"
#include "tests/writer/LiveImageFixture.h"
#include "tests/writer/RecordingHooks.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/image/PatchRootHdFile.h"
#include "writer/image/ProcessUsbToolCopy.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;
using liveimage::ExtractFromImage;
using liveimage::ListImage;
using liveimage::MakeLiveImage;

namespace {

using CreatedItems = cBrisoltDiskMgrImpl::CreatedItems;
constexpr const char* kBootConfig = "/boot/grub/cfg/boot_from_hard.cfg";

class ProcessUsbIso : public ::testing::Test {
protected:
    cScratchDir dir;
    // Declared after dir, which Made needs. This folder must end up empty, which shows the patched
    // temporary copy was removed.
    cEnvOverride tmp{"TMPDIR", Made("tmp")};
    // Here the product folder is the build-time one, so grub.exe and syslinux.cfg carry their real
    // contents.
    cEnvOverride product{"QUOVANE_PRODUCT_DIR", QUOVANE_PRODUCT_DIR};
    const std::string root = Made("stick") + "/";
    const std::string image = dir / "work.iso";
    cRecordingHooks hooks;
    cRecordingProxy proxy;
    cStageAccess writer;
    CreatedItems created;
    // Stop byte passed to the walk by address; setting it non-zero makes the walk end with
    // kResultCancelled.
    uint8_t stop = 0;

    void SetUp() override {
        if (const std::string missing = liveimage::MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
    }

    // Creates dir/name with its parents if needed and returns the path; member initialisers use it
    // too.
    std::string Made(const std::string& name) {
        fs::create_directories(dir / name);
        return dir / name;
    }

    void MakeImage(const liveimage::sLiveImage& contents = {}) {
        ASSERT_TRUE(MakeLiveImage(dir.Path(), image, contents));
    }

    uint32_t Walk(iBrisoltDiskMgr::UIProxy* ui) {
        return writer.ProcessUsbIso(image, root, ui, created, &stop);
    }
    uint32_t Walk() { return Walk(&proxy); }

    // An empty stick folder for one case of a table (the fixture's own TMPDIR must stay
    // empty, so it is not a scratch folder).
    std::string FreshStick() {
        // Removing first keeps one case's leftovers from causing overwrite questions in the next.
        fs::remove_all(dir / "case-stick");
        return Made("case-stick");
    }

    std::string OnStick(const std::string& name) { return PathJoin(root, name); }
    std::string Product(const std::string& name) {
        return ReadText(std::string(QUOVANE_PRODUCT_DIR) + "/" + name);
    }
};

TEST_F(ProcessUsbIso, LeavesTheLiveFilesOnTheStickAndRebuildsTheImageWithoutThem) {
    MakeImage();
    ASSERT_FALSE(Product("grub.exe").empty())
        << "the build puts grub.exe in " << QUOVANE_PRODUCT_DIR;
    EXPECT_EQ(Walk(), kResultOk);

    EXPECT_EQ(ReadText(OnStick("livecd")), "live system marker\n");
    EXPECT_EQ(ReadText(OnStick("brisolt/help/index.html")), "<p>help</p>\n");
    EXPECT_EQ(ReadText(OnStick("brisolt/help/pages/usage.txt")), "how to use it\n");
    EXPECT_FALSE(fs::exists(OnStick("brisolt/tools.bin")));  // only the help folder of brisolt
    // image.squashfs is not extracted, and as checked below it is not kept in the rebuilt image
    // either.
    EXPECT_FALSE(fs::exists(OnStick("image.squashfs")));
    EXPECT_EQ(ReadText(OnStick("brisolt/grub.exe")), Product("grub.exe"));
    EXPECT_EQ(ReadText(OnStick("syslinux.cfg")), Product("syslinux.cfg"));

    // Every file and folder made, in the order made, the folders on the way included.
    const CreatedItems expected = {
        {OnStick("livecd"), cBrisoltDiskMgrImpl::actExtractFile},
        {OnStick("brisolt"), cBrisoltDiskMgrImpl::actExtractDir},
        {OnStick("brisolt/help"), cBrisoltDiskMgrImpl::actExtractDir},
        {OnStick("brisolt/help/index.html"), cBrisoltDiskMgrImpl::actExtractFile},
        {OnStick("brisolt/help/pages"), cBrisoltDiskMgrImpl::actExtractDir},
        {OnStick("brisolt/help/pages/usage.txt"), cBrisoltDiskMgrImpl::actExtractFile},
        {OnStick("brisolt/grub.exe"), cBrisoltDiskMgrImpl::actCopyFromProduct},
        {OnStick("syslinux.cfg"), cBrisoltDiskMgrImpl::actCopyFromProduct},
    };
    // Order matters: folders on the way, such as brisolt before brisolt/help, come before their
    // contents, and the product copies come last.
    EXPECT_EQ(created, expected);

    // The rebuilt image: the live system's files gone, the configuration patched, the
    // boot image still there and still readable by other tools.
    const std::string listing = ListImage(image, dir.Path());
    // ASSERT stops the test here, since a listing that lost entries would also pass the removal
    // checks below.
    ASSERT_NE(listing.find("boot/isolinux/isolinux.bin"), std::string::npos) << listing;
    for (const char* gone : {"'/livecd'", "image.squashfs", "brisolt"})
        EXPECT_EQ(listing.find(gone), std::string::npos) << gone << "\n" << listing;
    // Read from the rebuilt image, not the stick, because the patched configuration goes only into
    // the image.
    EXPECT_EQ(ExtractFromImage(image, kBootConfig, dir.Path()),
              "set timeout=0\nroot (hd1)\nchainloader +1\n");
    std::string report;
    // xorriso's El Torito report confirms that the rebuilt image still carries a boot entry
    // another tool can read.
    toolprocess::Capture({"xorriso", "-indev", image, "-report_el_torito", "plain"}, report);
    EXPECT_NE(report.find("El Torito boot img"), std::string::npos) << report;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));  // the patched copy was deleted

    // 20 when the rewrite starts, then the rewrite's own progress inside 7..15.
    ASSERT_GE(proxy.progress.size(), 2u);
    EXPECT_EQ(proxy.progress.front(), 20);
    // Every report after the first comes from the rebuild. Being sorted and ending at 15 means it
    // climbed through its slice to the end.
    const std::vector<int32_t> rebuild(proxy.progress.begin() + 1, proxy.progress.end());
    EXPECT_TRUE(std::is_sorted(rebuild.begin(), rebuild.end()));
    EXPECT_GE(rebuild.front(), 7);
    EXPECT_EQ(rebuild.back(), 15);
    EXPECT_TRUE(proxy.questions.empty());
}

TEST_F(ProcessUsbIso, AsksBeforeOverwritingWhatTheStickHolds) {
    struct sCase {
        const char* existing;  // made on the stick beforehand; a name ending in "/" is a folder
        uint32_t answer;
        uint32_t result;
        // A file written into the existing item that then appears in createdItems, or
        // null. The existing item itself is never listed: a roll-back leaves it.
        const char* listed;
    };
    // Refusing an extracted item (livecd, the help folder) ends the walk as cancelled. Refusing a
    // product copy (syslinux.cfg) ends it with kResultExists.
    const sCase cases[] = {
        {"livecd", 4, kResultOk, nullptr},
        {"livecd", 0, kResultCancelled, nullptr},
        {"brisolt/help/", 4, kResultOk, "index.html"},
        {"brisolt/help/", 2, kResultCancelled, nullptr},
        {"syslinux.cfg", 4, kResultOk, nullptr},
        {"syslinux.cfg", 0, kResultExists, nullptr},
        // A link in place of an item is never written through, even with consent.
        {"livecd@", 4, kResultGeneral, nullptr},
        {"brisolt/help@/", 4, kResultGeneral, nullptr},
    };
    for (const auto& c : cases) {
        const std::string stick = FreshStick() + "/";
        std::string existing = PathJoin(stick, c.existing);
        // Marker syntax: a trailing / means folder, then a trailing @ means a symlink. So
        // brisolt/help@/ is a link standing in for a folder.
        const bool folder = existing.back() == '/';
        if (folder) existing.pop_back();
        const bool link = existing.back() == '@';
        if (link) {
            existing.pop_back();
            // A folder link points at the outside folder itself. A file link points at
            // outside/file, which gets user text so the test can see it was not overwritten.
            const std::string outside = Made("outside") + (folder ? "" : "/file");
            if (!folder) WriteText(outside, "the user's");
            fs::create_directories(fs::path(existing).parent_path());
            fs::create_symlink(outside, existing);
            // Made again for each case because the previous walk rewrote the image.
            MakeImage();
            cRecordingProxy ui;
            ui.overwriteAnswer = c.answer;
            CreatedItems items;
            EXPECT_EQ(writer.ProcessUsbIso(image, stick, &ui, items, &stop), c.result)
                << c.existing;
            // The walk must fail without writing through the link: the outside folder stays empty
            // and the outside file keeps its text.
            if (folder) {
                EXPECT_TRUE(fs::is_empty(outside)) << c.existing;
            } else {
                EXPECT_EQ(ReadText(outside), "the user's") << c.existing;
            }
            fs::remove_all(dir / "outside");
            continue;
        }
        if (folder) {
            fs::create_directories(existing);
            WriteText(existing + "/mine.txt", "the user's");
        } else {
            fs::create_directories(fs::path(existing).parent_path());
            WriteText(existing, "the user's");
            // With consent, replacement still has to succeed over this read-only file.
            MakeReadOnly(existing);
        }
        MakeImage();
        cRecordingProxy ui;
        ui.overwriteAnswer = c.answer;
        CreatedItems items;
        EXPECT_EQ(writer.ProcessUsbIso(image, stick, &ui, items, &stop), c.result)
            << c.existing << " " << c.answer;
        // Exactly one question per case, naming the item that was already there.
        EXPECT_EQ(ui.questions, std::vector<std::string>{"overwrite " + existing}) << c.existing;

        const bool replaced = c.result == kResultOk;
        const std::string kept = folder ? existing + "/mine.txt" : existing;
        // The folder's own mine.txt always survives, since extraction writes into the folder
        // rather than replacing it. A file keeps its text only when it was not replaced.
        EXPECT_EQ(ReadText(kept) == "the user's", folder || !replaced)
            << c.existing << " " << c.answer;
        auto isListed = [&items](const std::string& path) {
            return std::any_of(items.begin(), items.end(),
                               [&](const auto& item) { return item.first == path; });
        };
        EXPECT_FALSE(isListed(existing)) << c.existing << " " << c.answer;
        // mine.txt is checked too, because a roll-back would delete anything listed.
        EXPECT_FALSE(isListed(existing + "/mine.txt")) << c.existing << " " << c.answer;
        if (c.listed) {
            EXPECT_TRUE(isListed(existing + "/" + c.listed)) << c.existing;
        }
        if (replaced && folder) {
            EXPECT_TRUE(fs::exists(existing + "/index.html"));
        }
    }
}

TEST_F(ProcessUsbIso, PatchesOnlyTheFirstRootOfASmallConfiguration) {
    // 11 bytes of root line plus 1014 filler bytes make 1025 bytes, one past the size that still
    // gets patched. The 1024-byte case below is patched.
    const std::string big = "root (hd0)\n" + std::string(1025 - 11, '#');
    const std::string nul = std::string("a\0b\n", 4) + "root (hd0)\n";
    struct sCase {
        const char* what;
        std::string config;
        std::string rebuilt;
    };
    // Only the first root changes. Empty, oversized and root-less files pass through untouched,
    // and a NUL byte earlier in the file does not stop the search. A direct PatchRootHdFile call
    // returns kResultBadPatchFile for the empty and 1025-byte files, yet the walk still returns
    // kResultOk with them.
    const sCase cases[] = {
        {"two roots", "root (hd0)\nroot (hd0)\n", "root (hd1)\nroot (hd0)\n"},
        {"1024 bytes", "root (hd0)\n" + std::string(1024 - 11, '#'),
         "root (hd1)\n" + std::string(1024 - 11, '#')},
        {"1025 bytes", big, big},
        {"empty", "", ""},
        {"no root", "menuentry x\n", "menuentry x\n"},
        {"NUL before the root", nul, std::string("a\0b\n", 4) + "root (hd1)\n"},
    };
    for (const auto& c : cases) {
        const std::string stick = FreshStick();
        MakeImage({.bootConfig = c.config});
        CreatedItems items;
        // No proxy and no stop byte: the walk must run without either.
        EXPECT_EQ(writer.ProcessUsbIso(image, stick, nullptr, items, nullptr), kResultOk) << c.what;
        EXPECT_EQ(ExtractFromImage(image, kBootConfig, dir.Path()), c.rebuilt) << c.what;
        EXPECT_NE(ListImage(image, dir.Path()).find("boot_from_hard.cfg"), std::string::npos)
            << c.what;
        EXPECT_TRUE(fs::is_empty(dir / "tmp")) << c.what;
    }
}

TEST_F(ProcessUsbIso, PatchFileSizesAndFailures) {
    struct sCase {
        const char* what;
        std::string content;  // null-like marker "-" for no file at all
        uint32_t result;
        std::string after;
    };
    // Without newlines the root text is still found, and only its first occurrence changes. A
    // missing file gives kResultGeneral rather than kResultBadPatchFile.
    const sCase cases[] = {
        {"1 byte", "x", kResultOk, "x"},
        {"two roots", "root (hd0) root (hd0)", kResultOk, "root (hd1) root (hd0)"},
        {"empty", "", kResultBadPatchFile, ""},
        {"1025 bytes", std::string(1025, 'r'), kResultBadPatchFile, std::string(1025, 'r')},
        {"missing", "-", kResultGeneral, ""},
    };
    for (const auto& c : cases) {
        const std::string path = dir / "patch.cfg";
        fs::remove(path);
        if (c.content != "-") WriteText(path, c.content);
        EXPECT_EQ(PatchRootHdFile(path), c.result) << c.what;
        EXPECT_EQ(ReadText(path), c.after) << c.what;
    }
}

TEST_F(ProcessUsbIso, RebuildProgressFallsIntoItsSlice) {
    MakeImage();
    ProcessUsbToolCopy tool(image, root, &proxy, created, &stop);
    // The expected values fit 7 + percent × 8 / 100 rounded down: 50 gives 11, 98 gives 14.84 →
    // 14, 99 stays at 14, and only 100 reaches 15.
    for (int percent : {0, 50, 98, 99, 100}) tool.Engine().ReportProgress(percent);
    EXPECT_EQ(proxy.progress, (std::vector<int32_t>{7, 11, 14, 14, 15}));

    ProcessUsbToolCopy silent(image, root, nullptr, created, &stop);
    silent.Engine().ReportProgress(50);  // no proxy: nothing to tell, nothing breaks
    EXPECT_EQ(proxy.progress.size(), 5u);
}

TEST_F(ProcessUsbIso, StopDuringTheRebuildIsSeenAfterIt) {
    MakeImage();
    bool rebuilding = false;
    // 20 marks the start of the rebuild. The stop byte is set on the first rebuild report after
    // it, so the cancel arrives mid-rebuild.
    proxy.onProgress = [&](int32_t percent) {
        if (percent == 20)
            rebuilding = true;
        else if (rebuilding)
            stop = 1;
    };
    // The rebuild is not interrupted; the stop is seen only after it ends. The image is therefore
    // already rewritten when the walk returns kResultCancelled.
    EXPECT_EQ(Walk(), kResultCancelled);
    EXPECT_EQ(proxy.progress.back(), 15);  // the rewrite ran to its end
    EXPECT_EQ(ListImage(image, dir.Path()).find("livecd"), std::string::npos);
    EXPECT_EQ(created.size(), 8u);  // for the job's roll-back
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST_F(ProcessUsbIso, FailuresEndTheWalk) {
    struct sCase {
        const char* what;
        bool liveMarker;
        bool image;
        uint32_t tempFailure;
        uint32_t result;
    };
    // Each case makes one step fail: extraction with no livecd entry, opening a file of 4096 x
    // bytes, or making the patch's temporary file through TempFileFailure.
    const sCase cases[] = {
        {"no livecd in the image", false, true, 0, kResultGeneral},
        {"not an image", true, false, 0, kResultOpenImageFailed},
        {"no temporary file for the patch", true, true, kResultAccessDenied, kResultAccessDenied},
    };
    for (const auto& c : cases) {
        const std::string stick = FreshStick();
        if (c.image)
            MakeImage({.withLiveMarker = c.liveMarker});
        else
            WriteText(image, std::string(4096, 'x'));
        // The value is static, so it is reset after each case to keep it out of the next one.
        cRecordingHooks::TempFileFailure() = c.tempFailure;
        const std::string before = ReadText(image);
        CreatedItems items;
        EXPECT_EQ(writer.ProcessUsbIso(image, stick, &proxy, items, &stop), c.result) << c.what;
        EXPECT_EQ(ReadText(image), before)
            << c.what << ": a walk that failed leaves the image as it was";
        cRecordingHooks::TempFileFailure() = 0;
    }
}

}  // namespace

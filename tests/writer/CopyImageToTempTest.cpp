// The temporary copy of the image: scratch, and without the data the rebuild drops
// unread, which stays a hole in the copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "iso9660/cIso9660.h"
#include "tests/platform/ScratchDir.h"
#include "tests/writer/LiveImageFixture.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;

namespace {

// Bytes the file takes on its disk.
uint64_t AllocatedBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_blocks) * 512 : 0;
}

// Where a file's data lies in the image, in bytes.
std::pair<uint64_t, uint64_t> DataOf(const std::string& image, const char* imagePath) {
    cIso9660 engine(cIso9660::OpenReadOnly);
    IsoImage* open = engine.OpenImage(image.c_str());
    if (!open) return {0, 0};
    const IsoNode* node = engine.FindNode(&open->Root, imagePath, nullptr, cIso9660::kWholePath);
    if (!node) return {0, 0};
    return {uint64_t{node->Extent} * kIsoSectorSize, node->Size};
}

TEST(CopyImageToTemp, LeavesOutWhatTheRebuildDropsUnread) {
    if (const std::string missing = liveimage::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    cScratchDir dir;
    struct sCase {
        const char* what;
        size_t squashfsBytes;  // 0: a file that is no image
        bool holed;
    };
    const sCase cases[] = {
        {"a large file system image", 8u << 20, true},
        {"one too small to be worth a hole", 100u << 10, false},
        {"no image at all", 0, false},
    };
    for (const sCase& c : cases) {
        const std::string image = dir / "image.iso";
        const std::string temp = dir / "temp.iso";
        fs::remove(image);
        if (c.squashfsBytes != 0) {
            ASSERT_TRUE(
                liveimage::MakeLiveImage(dir.Path(), image, {.squashfsBytes = c.squashfsBytes}));
        } else {
            WriteText(image, std::string(3u << 20, 'x'));
        }
        cStageAccess writer;
        cRecordingProxy proxy;
        ProgressRange range{&proxy, 0, 5, nullptr};
        ASSERT_EQ(writer.CopyImageToTemp(7, range, image, temp), kResultOk) << c.what;
        EXPECT_EQ(proxy.progress.back(), 7) << c.what;

        // The copy reads as the image does, but where the dropped data lay it reads zeros.
        std::string expected = ReadText(image);
        const std::string copy = ReadText(temp);
        ASSERT_EQ(copy.size(), expected.size()) << c.what;
        if (c.holed) {
            // The file system image and what else of brisolt lies next to it; the help
            // pages are extracted from the copy and stay.
            uint64_t dropped = 0;
            for (const char* path : {"image.squashfs", "brisolt/tools.bin"}) {
                const auto [offset, size] = DataOf(image, path);
                ASSERT_GT(size, 0u) << c.what << " " << path;
                std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(offset), size, '\0');
                dropped += size;
            }
            EXPECT_LT(AllocatedBytes(temp), (2u << 20) + expected.size() - dropped) << c.what;
        }
        EXPECT_TRUE(copy == expected) << c.what;
    }
}

TEST(CopyImageToTemp, StopEndsTheCopy) {
    if (const std::string missing = liveimage::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    cScratchDir dir;
    const std::string image = dir / "image.iso";
    ASSERT_TRUE(liveimage::MakeLiveImage(dir.Path(), image));
    cStageAccess writer;
    uint8_t stop = 1;
    ProgressRange range{nullptr, 0, 5, &stop};
    EXPECT_EQ(writer.CopyImageToTemp(7, range, image, dir / "temp.iso"), kResultCancelled);
    ProgressRange backwards{nullptr, 0, 20, nullptr};
    EXPECT_EQ(writer.CopyImageToTemp(7, backwards, image, dir / "temp.iso"),
              kResultInvalidArgument);
}

}  // namespace

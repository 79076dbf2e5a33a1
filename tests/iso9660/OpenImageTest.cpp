// Reading images: which files open, what the descriptors give, and the tree compared with
// an external reader's on images of several makers and on images Debian ships.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "IsoReadFixtures.h"
#include "VariedImages.h"
#include "iso9660/cIso9660.h"
#include "tests/support/ToolProcess.h"

namespace {

using namespace isotest;

// Reads the whole file on each call and builds a value from the four bytes at offset, shifting in
// byte offset+3 first, so the bytes are taken as little-endian: 14 00 00 00 gives 20.
uint32_t U32At(const std::string& file, uint64_t offset) {
    const std::string all = ReadFile(file);
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(all[offset + static_cast<uint64_t>(i)]);
    return v;
}

// Each test is skipped when xorriso is not found; m_dir holds the made images and each case's
// file, joined to names with operator/.
class OpenImage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("xorriso")) GTEST_SKIP() << "xorriso is not installed";
    }
    cTempDir m_dir;
};

TEST_F(OpenImage, RefusesWhatIsNoImage) {
    const std::string good =
        MakeIso(m_dir, "good.iso", {{"a.txt", "a"}}, {"xorriso", "-as", "mkisofs", "-J"});
    ASSERT_FALSE(good.empty());
    const std::string all = ReadFile(good);

    struct sCase {
        const char* name;
        std::string bytes;
        enOpenFailure why;  // kNone: it opens
    };
    // Volume descriptors start at sector 16, 2048 bytes each, with the type in byte 0 and "CD001"
    // in bytes 1 to 5. Only sectors 16 to 23 are searched for a type-255 descriptor.
    std::string noTerminator = all;   // the terminator's type becomes one that is skipped,
    for (size_t s = 16; s < 24; ++s)  // and the sectors after it hold no descriptor
        if (noTerminator.compare(s * 2048 + 1, 5, "CD001") == 0 &&
            uint8_t(noTerminator[s * 2048]) == 255)
            noTerminator[s * 2048] = 3;
    // Setting the type of sector 16 to 255 ends the descriptor set before any primary is read,
    // which must give kNoPrimary rather than a format error.
    std::string terminatorFirst = all;
    terminatorFirst[16 * 2048] = char(255);
    // The block size sits at offset 128, little-endian then big-endian. For 2048 (0x0800), byte
    // 129 is 8, so writing 4 makes the little-endian half read 1024 while the big-endian half
    // still reads 2048.
    std::string badBlockSize = all;
    badBlockSize[16 * 2048 + 129] = 4;  // 2048 becomes 1024
    // Offset 6 is the descriptor's version byte; any value other than 1 is expected to be refused
    // as a bad descriptor.
    std::string badVersion = all;
    badVersion[16 * 2048 + 6] = 2;
    // The root directory record starts at offset 156 in a 34-byte field, and its first byte is the
    // record length, so 35 claims more than the field holds.
    std::string longRoot = all;
    longRoot[16 * 2048 + 156] = 35;

    // Size checks: "empty" and "2049-bytes" are not whole 2048-byte sectors. Sixteen zero sectors
    // are whole but end before sector 16, where descriptors begin, so they give kTooSmall.
    const sCase cases[] = {
        {"good", all, enOpenFailure::kNone},
        {"empty", "", enOpenFailure::kNotWholeSectors},
        {"sixteen-sectors", std::string(16 * 2048, '\0'), enOpenFailure::kTooSmall},
        {"one-byte-over", all + "x", enOpenFailure::kNotWholeSectors},
        {"2049-bytes", std::string(2049, 'x'), enOpenFailure::kNotWholeSectors},
        {"no-terminator", noTerminator, enOpenFailure::kBadDescriptor},  // runs into data
        {"terminator-first", terminatorFirst, enOpenFailure::kNoPrimary},
        {"block-size", badBlockSize, enOpenFailure::kBadVolume},
        {"version", badVersion, enOpenFailure::kBadDescriptor},
        {"long-root-record", longRoot, enOpenFailure::kBadVolume},
    };
    for (const auto& c : cases) {
        const std::string path = m_dir / c.name;
        WriteFile(path, c.bytes);
        cIso9660 engine;
        // A case opens only when its expected failure is kNone. The returned pointer and Image()
        // must agree, and OpenFailure is checked only on refusal.
        const bool opens = c.why == enOpenFailure::kNone;
        EXPECT_EQ(engine.OpenImage(path.c_str()) != nullptr, opens) << c.name;
        EXPECT_EQ(engine.Image() != nullptr, opens) << c.name;
        if (!opens) {
            EXPECT_EQ(engine.OpenFailure(), c.why) << c.name;
        }
    }
    // A fresh engine on a path that does not exist must report kCannotOpen, apart from the size
    // and descriptor failures above.
    cIso9660 engine;
    EXPECT_EQ(engine.OpenImage((m_dir / "missing.iso").c_str()), nullptr);
    EXPECT_EQ(engine.OpenFailure(), enOpenFailure::kCannotOpen);
}

// Made without -J, so only the primary tree is read. Names come back lower case with ";1" added,
// and a name with no extension gets a dot ("x" becomes "x.;1"). The volume id is lowered too.
TEST_F(OpenImage, ReadsPrimaryNamesInLowerCaseWithVersion) {
    const std::string image = MakeIso(m_dir, "primary.iso", {{"README.TXT", "r"}, {"Sub/X", "x"}},
                                      {"genisoimage", "-V", "Vol Name"});
    ASSERT_FALSE(image.empty());
    cIso9660 engine;
    IsoImage* state = engine.OpenImage(image.c_str());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Flags & IsoImage::hasJoliet, 0u);
    EXPECT_EQ(state->PrimarySector, 16u);
    EXPECT_STREQ(state->PrimaryVolume.VolumeId, "vol name");
    EXPECT_NE(engine.FindNode(&state->Root, "readme.txt;1", nullptr, cIso9660::kWholePath),
              nullptr);
    EXPECT_NE(engine.FindNode(&state->Root, "sub/x.;1", nullptr, cIso9660::kWholePath), nullptr);
}

// With Joliet at sector 17, right after the primary, names keep their case and Root is read from
// the Joliet root's extent, not the primary's. The primary volume id is still lowered.
TEST_F(OpenImage, ReadsJolietNamesAndIdentifiers) {
    const std::string image = MakeIso(
        m_dir, "joliet.iso", {{"MixedCase.Txt", "m"}},
        {"xorriso", "-as", "mkisofs", "-J", "-V", "MyVolume", "-publisher", "Some Publisher"});
    ASSERT_FALSE(image.empty());
    cIso9660 engine;
    IsoImage* state = engine.OpenImage(image.c_str());
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->Flags & IsoImage::hasJoliet, 0u);
    EXPECT_EQ(state->JolietSector, 17u);
    EXPECT_STREQ(state->JolietVolume.VolumeId, "MyVolume");
    EXPECT_STREQ(state->JolietVolume.PublisherId, "Some Publisher");
    EXPECT_STREQ(state->PrimaryVolume.VolumeId, "myvolume");
    EXPECT_NE(engine.FindNode(&state->Root, "MixedCase.Txt", nullptr, cIso9660::kWholePath),
              nullptr);
    EXPECT_EQ(state->Root.Extent, state->JolietVolume.RootRecord.Extent);
    EXPECT_NE(state->Root.Extent, state->PrimaryVolume.RootRecord.Extent);
}

// The name field starts 33 bytes into a directory record, so hits[0] - 33 is the record and +18
// its recording date. Six bytes are written: years since 1900 (0x6d = 109), month 3, day 5,
// 14:30:15. The seventh byte, the offset from GMT, is left as it was.
TEST_F(OpenImage, TakesRecordDatesAsLocalStandardTime) {
    const std::string image =
        MakeIso(m_dir, "date.iso", {{"datefile.txt", "d"}}, {"xorriso", "-as", "mkisofs", "-J"});
    ASSERT_FALSE(image.empty());
    const auto hits = FindBytes(image, JolietBytes("datefile.txt"));
    ASSERT_EQ(hits.size(), 1u);
    PatchFile(image, hits[0] - 33 + 18,
              std::string("\x6d\x03\x05\x0e\x1e\x0f", 6));  // 2009-03-05 14:30:15
    cIso9660 engine;
    ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
    const IsoNode* node =
        engine.FindNode(&engine.Image()->Root, "datefile.txt", nullptr, cIso9660::kWholePath);
    ASSERT_NE(node, nullptr);
    // tm_mon counts from 0, so 2 is March. With tm_isdst 0, mktime reads the fields as local
    // standard time even on a date when daylight time would apply.
    std::tm expected{};
    expected.tm_year = 109;
    expected.tm_mon = 2;
    expected.tm_mday = 5;
    expected.tm_hour = 14;
    expected.tm_min = 30;
    expected.tm_sec = 15;
    expected.tm_isdst = 0;
    EXPECT_EQ(node->ModificationTime, static_cast<int64_t>(std::mktime(&expected)));
}

TEST_F(OpenImage, RefusesABootCatalogWithoutTheFixedValidationBytes) {
    const std::string image = MakeIso(m_dir, "boot.iso", {{"boot.img", Pattern(2048, 9)}},
                                      {"xorriso", "-as", "mkisofs", "-b", "boot.img", "-c",
                                       "boot.cat", "-no-emul-boot", "-boot-load-size", "4"});
    ASSERT_FALSE(image.empty());
    // The El Torito boot record is the descriptor at sector 17, and bytes 71 to 74 hold the
    // catalog's sector.
    const uint32_t catalog = U32At(image, 17 * 2048 + 71);
    {
        // Its own scope, so this engine is gone before the file is patched and opened again.
        cIso9660 engine;
        ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
        EXPECT_EQ(engine.Image()->BootCatalogSector, catalog);
    }
    // Two bytes at offset 28 of the catalog's validation entry are overwritten; opening must then
    // fail with kBootCatalog.
    PatchFile(image, uint64_t{catalog} * 2048 + 28,
              "\x12\x34");  // as with an identification string
    cIso9660 engine;
    EXPECT_EQ(engine.OpenImage(image.c_str()), nullptr);
    EXPECT_EQ(engine.OpenFailure(), enOpenFailure::kBootCatalog);

    // The command line says so, rather than blaming the descriptors.
    const std::string cli = std::string(QUOVANE_PRODUCT_DIR) + "/quovane-cli";
    // Runs only when the command-line tool is built. Its list command must exit with 2 and name
    // the boot catalog.
    if (!fs::exists(cli)) return;
    std::string said;
    EXPECT_EQ(toolprocess::Capture({cli, "iso", "list", image}, said, true), 2);
    EXPECT_NE(said.find("boot catalog is not of the accepted form"), std::string::npos) << said;
}

// Every recipe's tree equals xorriso's reading of the same hierarchy, and the El Torito
// image is found where it lies.
TEST(ReadImages, ListingMatchesXorrisoOnVariedImages) {
    if (!HaveTool("xorriso")) GTEST_SKIP() << "xorriso is not installed";
    for (const auto& recipe : ImageRecipes()) {
        SCOPED_TRACE(recipe.name);
        // A recipe whose image could not be made counts as a failure, but the loop goes on to the
        // others.
        const std::string& image = RecipeImage(recipe);
        if (image.empty()) {
            ADD_FAILURE() << "could not make " << recipe.name;
            continue;
        }
        cIso9660 engine(cIso9660::OpenReadOnly);
        IsoImage* state = engine.OpenImage(image.c_str());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ((state->Flags & IsoImage::hasJoliet) != 0, recipe.form == enListForm::kJoliet);
        auto ours = EngineListing(state->Root, recipe.form);
        auto theirs = XorrisoListing(image, recipe.form);
        // For paths xorriso is known to misread, our listing must hold exactly one "path\t0" line.
        // Every xorriso line under that path is dropped, so the rest compares equal.
        for (const auto& path : recipe.xorrisoMisreads) {
            EXPECT_EQ(ours.erase(path + "\t0"), 1u) << path;
            std::erase_if(theirs,
                          [&](const std::string& line) { return line.starts_with(path + "\t"); });
        }
        // The lower bound keeps two empty or cut-short listings from passing as equal.
        EXPECT_GT(ours.size(), 300u);
        EXPECT_EQ(ours, theirs);

        // Lookups find every name, also where the disc's order is not the name order.
        for (const char* name : {"help", "help.txt", "help-a.txt"}) {
            // Joliet recipes look up the three names; the others look up the empty path, which
            // must also yield a node.
            const IsoNode* node =
                engine.FindNode(&state->Root, recipe.form == enListForm::kJoliet ? name : "",
                                nullptr, cIso9660::kWholePath);
            EXPECT_NE(node, nullptr) << name;
        }
        // Each root child, looked up by its own Name, must return that very element, not merely
        // some node.
        for (uint32_t i = 0; i < state->Root.ChildCount; ++i) {
            const IsoNode& child = state->Root.Children[i];
            EXPECT_EQ(engine.FindNode(&state->Root, child.Name, nullptr, cIso9660::kWholePath),
                      &child)
                << child.Name;
        }

        // A boot record is expected exactly when the recipe has a boot image, in the tree or
        // hidden. In the tree, BootNode is the tree's node and the load size is 4 × 512 = 2048
        // bytes. When hidden, BootNode has no Name, its Size holds the 2048 bytes and BootLoadSize
        // is 0.
        const bool boot = recipe.bootInTree || recipe.bootHidden;
        EXPECT_EQ((state->Flags & IsoImage::hasBootRecord) != 0, boot);
        if (recipe.bootInTree) {
            const IsoNode* img =
                engine.FindNode(&state->Root, "boot/boot.img", nullptr, cIso9660::kWholePath);
            EXPECT_EQ(state->BootNode, img);
            EXPECT_EQ(state->BootLoadSize, 4u * 512);
        }
        if (recipe.bootHidden) {
            ASSERT_NE(state->BootNode, nullptr);
            EXPECT_EQ(state->BootNode->Name, nullptr);
            EXPECT_EQ(state->BootNode->Size, 4u * 512);
            EXPECT_EQ(state->BootLoadSize, 0u);
            EXPECT_EQ(engine.FindNode(&state->Root, "boot/boot.img", nullptr, cIso9660::kWholePath),
                      nullptr);
        }
    }
}

TEST(ReadImages, ListingMatchesXorrisoOnImagesDebianShips) {
    if (!HaveTool("xorriso")) GTEST_SKIP() << "xorriso is not installed";
    int read = 0;
    for (const auto& shipped : ShippedImages()) {
        // Images that are not installed are skipped; each present one must open, list as xorriso
        // does and carry a boot record. read counts them so the test is skipped when none was
        // found.
        if (!std::filesystem::exists(shipped.path)) continue;
        SCOPED_TRACE(shipped.path);
        cIso9660 engine(cIso9660::OpenReadOnly);
        IsoImage* state = engine.OpenImage(shipped.path);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(EngineListing(state->Root, shipped.form),
                  XorrisoListing(shipped.path, shipped.form));
        EXPECT_NE(state->Flags & IsoImage::hasBootRecord, 0u);
        ++read;
    }
    if (read == 0) GTEST_SKIP() << "no image of the packages ipxe or grub-rescue-pc is installed";
}

}  // namespace

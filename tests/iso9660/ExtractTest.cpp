// Extraction: result codes, overwriting, and files byte-identical to what osirrox extracts.
#include <gtest/gtest.h>

#include "IsoReadFixtures.h"
#include "VariedImages.h"
#include "iso9660/cIso9660.h"

namespace {

using namespace isotest;

// Every test shares one image with a nested folder and files of 5000 bytes, 2049 bytes, 0 bytes
// and exactly three sectors. SetUp opens that image in m_engine and creates the "out" folder.
class Extract : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("xorriso")) GTEST_SKIP() << "xorriso is not installed";
        m_image = MakeIso(m_dir, "x.iso",
                          {{"brisolt/help/index.html", Pattern(5000, 1)},
                           {"brisolt/help/sub/deep.txt", "deep"},
                           {"odd.bin", Pattern(2049, 2)},
                           {"empty", ""},
                           {"livecd", Pattern(3 * 2048, 3)}},
                          {"xorriso", "-as", "mkisofs", "-J"});
        ASSERT_FALSE(m_image.empty());
        ASSERT_NE(m_engine.OpenImage(m_image.c_str()), nullptr);
        m_out = m_dir.Path() / "out";
        fs::create_directory(m_out);
    }
    // Out("") appends an empty name, which gives m_out with a trailing separator.
    std::string Out(const std::string& name) const { return (m_out / name).string(); }

    cTempDir m_dir;
    std::string m_image;
    fs::path m_out;
    cIso9660 m_engine;
};

TEST_F(Extract, FileCodesAndOverwrite) {
    // The return codes are 0 on success, 17 when the target exists and overwrite is false, and -1
    // for a missing node, a directory node or a missing parent folder.
    EXPECT_EQ(m_engine.ExtractFile("odd.bin", Out("odd").c_str(), false), 0);
    EXPECT_EQ(ReadFile(Out("odd")), Pattern(2049, 2));
    EXPECT_EQ(m_engine.ExtractFile("empty", Out("empty").c_str(), false), 0);
    EXPECT_EQ(fs::file_size(Out("empty")), 0u);

    // The 10000-byte file is longer than the node's 6144 bytes, so the overwrite case shows that
    // the file is truncated and not only rewritten at its start.
    WriteFile(Out("live"), std::string(10000, 'x'));
    EXPECT_EQ(m_engine.ExtractFile("livecd", Out("live").c_str(), false), 17);
    EXPECT_EQ(ReadFile(Out("live")), std::string(10000, 'x'));
    // With overwrite the old, longer file is replaced and cut to the node's size.
    EXPECT_EQ(m_engine.ExtractFile("livecd", Out("live").c_str(), true), 0);
    EXPECT_EQ(ReadFile(Out("live")), Pattern(3 * 2048, 3));

    // On failure no output file is created.
    EXPECT_EQ(m_engine.ExtractFile("missing", Out("missing").c_str(), false), -1);
    EXPECT_FALSE(fs::exists(Out("missing")));
    EXPECT_EQ(m_engine.ExtractFile("brisolt", Out("dir-as-file").c_str(), false), -1);
    EXPECT_EQ(m_engine.ExtractFile("odd.bin", Out("no/such/folder").c_str(), false), -1);
}

TEST_F(Extract, DirectoryCodesAndOverwrite) {
    // The folder's contents land directly in out, so "help" appears under out rather than under
    // out/brisolt.
    EXPECT_EQ(m_engine.ExtractDirectory(Out("").c_str(), "brisolt", false),
              0);  // diskDir ends in "/"
    EXPECT_EQ(ReadFile(Out("help/index.html")), Pattern(5000, 1));
    EXPECT_EQ(ReadFile(Out("help/sub/deep.txt")), "deep");

    // Again without overwrite: 17 at the first existing folder, nothing replaced.
    WriteFile(Out("help/index.html"), "changed");
    // The same folder is passed here without the trailing slash, and the run stops with 17 because
    // "help" already exists.
    EXPECT_EQ(m_engine.ExtractDirectory(m_out.c_str(), "brisolt", false), 17);
    EXPECT_EQ(ReadFile(Out("help/index.html")), "changed");
    // With overwrite it writes into the existing folders.
    EXPECT_EQ(m_engine.ExtractDirectory(m_out.c_str(), "brisolt/", true), 0);
    EXPECT_EQ(ReadFile(Out("help/index.html")), Pattern(5000, 1));

    // A file node given as a directory and a missing node both give -1, even with overwrite.
    EXPECT_EQ(m_engine.ExtractDirectory(m_out.c_str(), "odd.bin", true), -1);
    EXPECT_EQ(m_engine.ExtractDirectory(m_out.c_str(), "nothere", true), -1);

    // An existing symbolic link in place of a folder is not followed.
    const fs::path elsewhere = m_dir.Path() / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path linked = m_dir.Path() / "linked";
    fs::create_directory(linked);
    // "help" is replaced by a directory symlink to a sibling folder. The test expects -1 and an
    // empty target, so nothing was written through the link.
    fs::create_directory_symlink(elsewhere, linked / "help");
    EXPECT_EQ(m_engine.ExtractDirectory(linked.c_str(), "brisolt", true), -1);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // Nor one in place of a file.
    const fs::path outside = m_dir.Path() / "outside.txt";
    WriteFile(outside, "keep");
    fs::remove(linked / "help");
    fs::create_directory(linked / "help");
    // A symlink standing where a file would be written must not be followed, so the file it points
    // to still reads "keep".
    fs::create_symlink(outside, linked / "help" / "index.html");
    EXPECT_EQ(m_engine.ExtractDirectory(linked.c_str(), "brisolt", true), -1);
    EXPECT_EQ(ReadFile(outside), "keep");
}

// For each recipe image that xorriso reads correctly, and each shipped image that is present, the
// engine extracts the whole tree. The test checks that the engine writes the same files with the
// same bytes as xorriso's own extraction.
TEST(ExtractImages, FilesMatchWhatOsirroxExtracts) {
    if (!HaveTool("xorriso")) GTEST_SKIP() << "xorriso is not installed";
    struct sSource {
        std::string image;
        enListForm form;
    };
    std::vector<sSource> sources;
    for (const auto& recipe : ImageRecipes())
        if (!RecipeImage(recipe).empty() && recipe.xorrisoMisreads.empty())
            sources.push_back({RecipeImage(recipe), recipe.form});
    for (const auto& shipped : ShippedImages())
        if (fs::exists(shipped.path)) sources.push_back({shipped.path, shipped.form});

    for (const auto& source : sources) {
        SCOPED_TRACE(source.image);
        cTempDir dir;
        const fs::path ours = dir.Path() / "ours";
        const fs::path theirs = dir.Path() / "theirs";
        fs::create_directory(ours);
        // The engine is opened read-only, since it only extracts here.
        cIso9660 engine(cIso9660::OpenReadOnly);
        ASSERT_NE(engine.OpenImage(source.image.c_str()), nullptr);
        ASSERT_EQ(engine.ExtractDirectory(ours.c_str(), "", false), 0);
        // The tree that xorriso reads is chosen to match the listing form being compared.
        ASSERT_EQ(RunTool({"xorriso", "-osirrox", "on", "-read_fs",
                           source.form == enListForm::kJoliet ? "norock" : "ecma119", "-indev",
                           source.image, "-extract", "/", theirs.string()}),
                  0);
        // Our names are normalised in both forms, but xorriso's names only in the primary form.
        auto mine = FilesBelow(ours, source.form, true);
        auto other = FilesBelow(theirs, source.form, source.form == enListForm::kPrimary);
        // Requiring more than five files keeps the comparison from passing on a tree that is
        // nearly empty.
        EXPECT_GT(mine.size(), 5u);
        // The counts are equal and every xorriso path is found in our map, and map keys are
        // unique, so the two path sets are identical.
        EXPECT_EQ(mine.size(), other.size());
        for (const auto& [path, content] : other) {
            auto it = mine.find(path);
            if (it == mine.end()) {
                ADD_FAILURE() << "missing " << path;
                continue;
            }
            EXPECT_TRUE(it->second == content) << path;
        }
    }
}

}  // namespace

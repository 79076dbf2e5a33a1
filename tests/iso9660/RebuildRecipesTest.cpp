// Images of every maker and form the reader is tested on, edited and rewritten in place,
// then read back by the engine and by xorriso: both must see the edited tree, and the
// files must come out as xorriso extracts them.
#include <gtest/gtest.h>

#include "IsoReadFixtures.h"
#include "VariedImages.h"
#include "iso9660/cIso9660.h"

namespace {

using namespace isotest;

// The root's child whose listed name is listed, or null.
const IsoNode* RootChildListedAs(const IsoNode& root, const std::string& listed, enListForm form) {
    // Each child's raw name goes through NormaliseName in the given form, so the caller must pass
    // a name already normalised the same way, as the test does for sector.bin.
    for (uint32_t i = 0; i < root.ChildCount; ++i)
        if (NormaliseName(root.Children[i].Name, form) == listed) return &root.Children[i];
    return nullptr;
}

TEST(RebuildImages, EditedImagesOfEveryMakerReadBackAlike) {
    if (!HaveTool("xorriso")) GTEST_SKIP() << "xorriso is not installed";
    for (const auto& recipe : ImageRecipes()) {
        SCOPED_TRACE(recipe.name);
        // An empty path means the recipe's tool is missing or the build failed: the recipe is
        // recorded as a failure rather than skipped, and the loop moves on to the next one.
        if (RecipeImage(recipe).empty()) {
            ADD_FAILURE() << "could not make " << recipe.name;
            continue;
        }
        cTempDir dir;
        const std::string image = dir / "edited.iso";
        // The edit happens on a copy, so the image that RecipeImage keeps for the whole run stays
        // unedited for other recipes and tests.
        fs::copy_file(RecipeImage(recipe), image);
        const std::string added = dir / "added.txt";
        WriteFile(added, Pattern(3000, 7));

        std::set<std::string> expected;
        {
            // This engine lives only inside the block, so it is gone before the image is opened
            // again read-only below.
            cIso9660 engine(cIso9660::PatchBootInfoTable | cIso9660::PadImageTail);
            IsoImage* state = engine.OpenImage(image.c_str());
            ASSERT_NE(state, nullptr);
            expected = EngineListing(state->Root, recipe.form);
            const std::string gone = NormaliseName("sector.bin", recipe.form);
            const IsoNode* node = RootChildListedAs(state->Root, gone, recipe.form);
            ASSERT_NE(node, nullptr);
            // A root child's path is its own name, so the name serves as the path to remove.
            ASSERT_EQ(engine.RemoveNode(std::string(node->Name).c_str()), 0);
            ASSERT_NE(engine.AddFile(added.c_str(), "added.txt"), nullptr);
            ASSERT_EQ(engine.WriteImage(), 0);
            // sector.bin holds Pattern(2048, 1), so its listing entry carries size 2048; the erase
            // returns 1 only if that exact entry was listed.
            EXPECT_EQ(expected.erase(gone + "\t2048"), 1u);
            expected.insert(NormaliseName("added.txt", recipe.form) + "\t3000");
        }
        cIso9660 engine(cIso9660::OpenReadOnly);
        IsoImage* state = engine.OpenImage(image.c_str());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(EngineListing(state->Root, recipe.form), expected);
        EXPECT_EQ(XorrisoListing(image, recipe.form), expected);

        const fs::path ours = dir.Path() / "ours";
        const fs::path theirs = dir.Path() / "theirs";
        fs::create_directory(ours);
        ASSERT_EQ(engine.ExtractDirectory(ours.c_str(), "", false), 0);
        // xorriso reads the hierarchy that matches the recipe: "norock" for Joliet recipes,
        // "ecma119" for the others.
        ASSERT_EQ(RunTool({"xorriso", "-osirrox", "on", "-read_fs",
                           recipe.form == enListForm::kJoliet ? "norock" : "ecma119", "-indev",
                           image, "-extract", "/", theirs.string()}),
                  0);
        const auto mine = FilesBelow(ours, recipe.form, true);
        // VariedTree has 300 files under many/ alone, so more than 300 extracted files shows the
        // tree came out whole.
        EXPECT_GT(mine.size(), 300u);
        EXPECT_TRUE(mine == FilesBelow(theirs, recipe.form, recipe.form == enListForm::kPrimary));
        // 3000 bytes is not a whole number of 2048-byte sectors, so a short or overlong last
        // sector changes this content.
        EXPECT_EQ(mine.at(NormaliseName("added.txt", recipe.form)), Pattern(3000, 7));
    }
}

}  // namespace

// The tree model: name order, lookups, insertion, removal and teardown, on a small image.
#include <gtest/gtest.h>

#include "IsoReadFixtures.h"
#include "iso9660/cIso9660.h"

namespace {

using namespace isotest;

int Sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

struct OrderCase {
    const char* a;
    const char* b;
    int order;
};

const OrderCase kOrderCases[] = {
    {"a.txt", "a-b.txt", -1},  // the base a is a prefix of a-b
    {"help.txt", "help-a.txt", -1},
    {"readme", "readme.txt", -1},      // no extension sorts before an extension
    {"README.TXT", "readme.txt", -1},  // case matters, upper case first
    {"same", "same", 0},
    {"a.b.c", "a.b", 1},                          // split at the first dot: extensions b.c and b
    {"\xC3\xA9", "z", 1},                         // U+00E9 after z
    {"\xEF\xBC\xA1", "\xC3\xA9", 1},              // U+FF21 after U+00E9
    {"\xFF", "\xEF\xBF\xBD", 0},                  // a malformed byte reads as U+FFFD
    {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD", 0},  // an overlong NUL is two U+FFFD
    {"a", "a.", 0},                               // empty extension either way
    // Long shared starts, as names of one folder have them.
    {"quarterly-report-draft-v0001.odt", "quarterly-report-draft-v0002.odt", -1},
    {"abcdefgh.ijklmnop", "abcdefghi", -1},        // the base abcdefgh is a prefix
    {"0123456.89abcdef", "0123456789abcdef", -1},  // the dot ends the first base early
    {"long-name-with-\xC3\xA9-inside", "long-name-with-z-inside", 1},  // U+00E9 after z
    {"long-name-with-a.b", "long-name-with-a-b", -1},
};

TEST(CompareNames, FollowsTheNameOrder) {
    for (const auto& c : kOrderCases) {
        EXPECT_EQ(Sign(cIso9660::CompareNames(c.a, c.b)), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(cIso9660::CompareNames(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(NamePool, SharesEqualStringsAndEmptiesOnClear) {
    NamePool pool;
    const char* a = pool.Intern("brisolt/help");
    const char* b = pool.Intern(std::string("brisolt/") + "help");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, pool.Intern("brisolt"));
    EXPECT_STREQ(pool.Intern(""), "");
    // Far more strings than the first table has slots: every one stays findable.
    std::vector<const char*> stored;
    for (int i = 0; i < 20000; ++i) stored.push_back(pool.Intern("name" + std::to_string(i)));
    for (int i = 0; i < 20000; i += 997)
        EXPECT_EQ(pool.Intern("name" + std::to_string(i)), stored[size_t(i)]);
    EXPECT_STREQ(stored[12345], "name12345");
    EXPECT_EQ(pool.Count(), 20003u);
    pool.Clear();
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_STREQ(pool.Intern("again"), "again");
}

// A tree to edit: made by xorriso from a few folders.
class TreeModel : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("xorriso")) GTEST_SKIP() << "xorriso is not installed";
        MakeTree(m_dir.Path() / "src", {{"brisolt/help/index.html", "<html>"},
                                        {"brisolt/help/a.txt", "a"},
                                        {"brisolt/keep.txt", "keep"},
                                        {"boot/grub/cfg/boot_from_hard.cfg", "root (hd0)\n"},
                                        {"livecd", "live"},
                                        {"readme.txt", "r"},
                                        {"zz/", ""}});
        m_image = m_dir / "tree.iso";
        ASSERT_EQ(RunTool({"xorriso", "-as", "mkisofs", "-quiet", "-J", "-o", m_image,
                           (m_dir.Path() / "src").string()}),
                  0);
        m_disk = m_dir / "disk.txt";
        WriteFile(m_disk, "from disk");
        ASSERT_NE(m_engine.OpenImage(m_image.c_str()), nullptr);
        m_root = &m_engine.Image()->Root;
    }

    IsoNode* Find(const char* path, IsoNode** parent = nullptr) {
        return m_engine.FindNode(m_root, path, parent, cIso9660::kWholePath);
    }

    cTempDir m_dir;
    std::string m_image, m_disk;
    cIso9660 m_engine;
    IsoNode* m_root = nullptr;
};

TEST_F(TreeModel, FindNodeWalksComponents) {
    EXPECT_EQ(Find(""), m_root);
    EXPECT_EQ(Find("/brisolt"), nullptr);
    IsoNode* parent = nullptr;
    IsoNode* help = Find("brisolt/help", &parent);
    ASSERT_NE(help, nullptr);
    EXPECT_STREQ(help->Name, "help");
    EXPECT_EQ(parent, Find("brisolt"));
    EXPECT_EQ(Find("brisolt/help/"), help);
    EXPECT_EQ(Find("README.TXT"), nullptr);  // case-sensitive
    EXPECT_NE(Find("readme.txt"), nullptr);
    EXPECT_EQ(Find("livecd/x"), nullptr);  // below a file
    EXPECT_EQ(Find("brisolt//help"), nullptr);
    // maxLength stops before a component that would start at or beyond it.
    EXPECT_EQ(m_engine.FindNode(m_root, "brisolt/help/a.txt", nullptr, 12), help);
    EXPECT_EQ(m_engine.FindNode(m_root, "brisolt/help/a.txt", nullptr, 8), Find("brisolt"));
    EXPECT_EQ(m_engine.FindNode(m_root, "brisolt/help/a.txt", nullptr, 1), Find("brisolt"));
}

TEST_F(TreeModel, AddFileInsertsInNameOrderAndRefusesDuplicates) {
    IsoNode* added = m_engine.AddFile(m_disk.c_str(), "brisolt/help/b.txt");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Extent, 0u);
    EXPECT_EQ(added->Size, 9u);
    EXPECT_STREQ(added->SourcePath, m_disk.c_str());
    IsoNode* help = Find("brisolt/help");
    ASSERT_EQ(help->ChildCount, 3u);
    EXPECT_STREQ(help->Children[0].Name, "a.txt");
    EXPECT_STREQ(help->Children[1].Name, "b.txt");
    EXPECT_STREQ(help->Children[2].Name, "index.html");

    testing::internal::CaptureStderr();
    EXPECT_EQ(m_engine.AddFile(m_disk.c_str(), "/brisolt/help/b.txt"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: proto lists brisolt/help/b.txt twice\n");
    // A directory at an existing path: refused without a word.
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_engine.AddFile(m_dir.Path().c_str(), "zz"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(m_engine.AddFile(m_disk.c_str(), "nothere/b.txt"), nullptr);
    EXPECT_EQ(m_engine.AddFile((m_dir / "missing").c_str(), "c.txt"), nullptr);
    EXPECT_EQ(m_engine.AddFile(m_disk.c_str(), "brisolt/.."), nullptr);
    EXPECT_EQ(m_engine.AddFile(m_disk.c_str(), "livecd/inside"), nullptr);  // a file is no parent

    // Only a directory is taken as one: the type bits of a socket (or a block device)
    // include the directory bit's value.
    const std::string socket = m_dir / "sock";
    if (RunTool({"python3", "-c",
                 "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])", socket}) ==
        0) {
        IsoNode* node = m_engine.AddFile(socket.c_str(), "sock");
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->IsDirectory());
    }
}

TEST_F(TreeModel, ChildrenGrowSixteenAtATimeAndNeverShrink) {
    IsoNode* zz = Find("zz");
    ASSERT_NE(zz, nullptr);
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(m_engine.AddFile(m_disk.c_str(), ("zz/f" + std::to_string(100 + i)).c_str()),
                  nullptr);
    EXPECT_EQ(zz->ChildCapacity, 16u);
    ASSERT_NE(m_engine.AddFile(m_disk.c_str(), "zz/f200"), nullptr);
    EXPECT_EQ(zz->ChildCapacity, 32u);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(m_engine.RemoveNode(("zz/f" + std::to_string(100 + i)).c_str()), 0);
    EXPECT_EQ(zz->ChildCount, 7u);
    EXPECT_EQ(zz->ChildCapacity, 32u);
    for (uint32_t i = 1; i < zz->ChildCount; ++i)
        EXPECT_LT(cIso9660::CompareNames(zz->Children[i - 1].Name, zz->Children[i].Name), 0);
}

TEST_F(TreeModel, RemoveNodeTakesTheSubtreeAndKeepsSiblingsInOrder) {
    EXPECT_EQ(m_engine.RemoveNode("brisolt"), 0);
    EXPECT_EQ(Find("brisolt"), nullptr);
    EXPECT_EQ(Find("brisolt/help/a.txt"), nullptr);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < m_root->ChildCount; ++i) names.push_back(m_root->Children[i].Name);
    EXPECT_EQ(names, (std::vector<std::string>{"boot", "livecd", "readme.txt", "zz"}));
    EXPECT_EQ(m_engine.RemoveNode("brisolt"), -1);
    EXPECT_EQ(m_engine.RemoveNode(""), -1);
    // Replacing a file the way the disk writer patches one.
    ASSERT_EQ(m_engine.RemoveNode("boot/grub/cfg/boot_from_hard.cfg"), 0);
    ASSERT_NE(m_engine.AddFile(m_disk.c_str(), "boot/grub/cfg/boot_from_hard.cfg"), nullptr);
    EXPECT_EQ(Find("boot/grub/cfg/boot_from_hard.cfg")->Size, 9u);
}

TEST_F(TreeModel, CloseImageReleasesEverything) {
    m_engine.CloseImage();
    EXPECT_EQ(m_engine.Image(), nullptr);
    m_engine.CloseImage();  // twice is harmless
}

// Each image owns its names: closing or destroying one engine leaves the names of
// another engine's image (the same file opened twice here) intact. Under
// AddressSanitizer a shared pool showed as a use after free.
TEST_F(TreeModel, AnotherEngineGoingLeavesTheNamesAlone) {
    {
        cIso9660 second(cIso9660::OpenReadOnly);
        ASSERT_NE(second.OpenImage(m_image.c_str()), nullptr);
        ASSERT_NE(second.AddFile(m_disk.c_str(), "added.txt"), nullptr);
    }
    cIso9660 third;
    third.CloseImage();
    IsoNode* help = Find("brisolt/help");
    ASSERT_NE(help, nullptr);
    EXPECT_STREQ(help->Name, "help");
    EXPECT_STREQ(m_engine.Image()->Path, m_image.c_str());
    EXPECT_NE(Find("brisolt/help/index.html"), nullptr);
}

}  // namespace

namespace {

// The boot node points into a children array: edits of that array must keep it right.
TEST(TreeModelBoot, BootNodeFollowsEditsOfItsDirectory) {
    if (!isotest::HaveTool("xorriso")) GTEST_SKIP() << "xorriso is not installed";
    isotest::cTempDir dir;
    const std::string image =
        isotest::MakeIso(dir, "boot.iso",
                         {{"boot/b.img", std::string(4096, 'b')},
                          {"boot/c.txt", "c"},
                          {"boot/d.txt", "d"},
                          {"other.txt", "o"}},
                         {"xorriso", "-as", "mkisofs", "-J", "-b", "boot/b.img", "-c",
                          "boot/boot.cat", "-no-emul-boot", "-boot-load-size", "4"});
    ASSERT_FALSE(image.empty());
    const std::string disk = dir / "a.txt";
    isotest::WriteFile(disk, "a");
    cIso9660 engine;
    IsoImage* state = engine.OpenImage(image.c_str());
    ASSERT_NE(state, nullptr);
    const uint32_t extent = state->BootNode->Extent;
    ASSERT_STREQ(state->BootNode->Name, "b.img");

    // An insertion before it in the same directory (which moves the whole array).
    ASSERT_NE(engine.AddFile(disk.c_str(), "boot/a.txt"), nullptr);
    EXPECT_STREQ(state->BootNode->Name, "b.img");
    EXPECT_EQ(state->BootNode,
              engine.FindNode(&state->Root, "boot/b.img", nullptr, cIso9660::kWholePath));
    // A removal before it.
    ASSERT_EQ(engine.RemoveNode("boot/a.txt"), 0);
    EXPECT_STREQ(state->BootNode->Name, "b.img");
    // Removing the boot image's directory keeps the boot image as a node of its own.
    ASSERT_EQ(engine.RemoveNode("boot"), 0);
    ASSERT_NE(state->BootNode, nullptr);
    EXPECT_EQ(state->BootNode->Name, nullptr);
    EXPECT_EQ(state->BootNode->Extent, extent);
    EXPECT_EQ(state->BootNode->Size, 4u * 512);
}

}  // namespace

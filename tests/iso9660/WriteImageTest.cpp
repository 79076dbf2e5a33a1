// Images written from trees built by hand, judged by other ISO 9660 readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "iso9660/cIso9660.h"
#include "iso9660/write/PlaceFileData.h"
#include "iso9660/write/SortTree.h"
#include "iso9660/write/WriteImage.h"
#include "platform/cFd.h"
#include "tests/iso9660/WriterTestSupport.h"

using namespace writetest;

namespace {

constexpr uint32_t kBothOptions = cIso9660::PatchBootInfoTable | cIso9660::PadImageTail;

// An image file of 16 sectors whose system area the writer must keep.
platform::cFd MakeBlankImage(const std::string& path, const std::string& systemArea) {
    WriteFile(path, systemArea);
    uint32_t error = 0;
    return platform::OpenFile(path, platform::enOpenMode::kReadWrite, error);
}

uint8_t ByteAt(const std::string& bytes, size_t offset) {
    return static_cast<uint8_t>(bytes[offset]);
}
uint32_t Le32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= uint32_t{ByteAt(bytes, offset + i)} << (8 * i);
    return value;
}

}  // namespace

TEST(WriteImage, TreeFromDiskPassesEveryReader) {
    cScratchDir dir;
    FileMap files;
    cHandTree tree;
    IsoNode& root = tree.Image().Root;
    auto add = [&](IsoNode& parent, const std::string& imagePath, const std::string& name,
                   size_t size) {
        const std::string disk = dir / ("src/" + imagePath);
        WriteFile(disk, PatternBytes(size, static_cast<uint32_t>(files.size() + 1)));
        ASSERT_NE(tree.AddDiskFile(parent, name, disk), nullptr);
        files[imagePath] = disk;
    };
    add(root, "readme.txt", "readme.txt", 100);
    add(root, "archive.tar.gz", "archive.tar.gz", 2049);
    add(root, "empty", "empty", 0);
    add(root, "caf\xC3\xA9.txt", "caf\xC3\xA9.txt", 4096);
    IsoNode* docs = tree.AddDirectory(root, "docs");
    IsoNode* deep = tree.AddDirectory(*docs, "deeper");
    add(*deep, "docs/deeper/big.bin", "big.bin", 3 * 1024 * 1024 + 5);
    // Enough long names that the directory spans several sectors.
    for (int i = 0; i < 60; ++i) {
        const std::string name =
            "a-rather-long-document-name-number-" + std::to_string(i) + ".html";
        add(*docs, "docs/" + name, name, static_cast<size_t>(i * 37));
    }
    IsoImage& image = tree.Image();
    image.Flags = IsoImage::hasJoliet;
    image.PrimaryVolume.VolumeId = image.Names.Intern("handmade");
    image.JolietVolume.VolumeId = image.Names.Intern("Handmade");
    const std::string systemArea = PatternBytes(16 * 2048, 99);
    const std::string path = dir / "out.iso";
    image.File = MakeBlankImage(path, systemArea);

    std::vector<int> progress;
    ASSERT_EQ(iso9660::RewriteImage(image, kBothOptions, [&](int p) { progress.push_back(p); }), 0);
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(std::vector<int>(progress.end() - 3, progress.end()),
              (std::vector<int>{98, 99, 100}));
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1], progress[i]);

    const std::string bytes = ReadFile(path);
    ASSERT_EQ(bytes.size() % 2048, 0u);
    const uint32_t sectors = static_cast<uint32_t>(bytes.size() / 2048);
    EXPECT_EQ(bytes.substr(0, 16 * 2048), systemArea);
    EXPECT_EQ(Le32(bytes, 16 * 2048 + 80), sectors);  // the volume space counts the padding
    EXPECT_EQ(bytes.substr(bytes.size() - 150 * 2048), std::string(150 * 2048, '\0'));
    EXPECT_EQ(ByteAt(bytes, 17 * 2048), 2);        // supplementary descriptor
    EXPECT_EQ(ByteAt(bytes, 18 * 2048), 255);      // terminator
    EXPECT_EQ(Le32(bytes, 16 * 2048 + 140), 19u);  // primary L path table right after
    EXPECT_EQ(bytes.find("EL TORITO SPECIFICATION"), std::string::npos);

    const std::string verdict = CheckWithReaders(path, files, dir, true);
    EXPECT_EQ(verdict, "");
    auto listing = RunCommand({"isoinfo", "-l", "-i", path});
    EXPECT_NE(listing.output.find("ARCHIVE..GZ"), std::string::npos) << listing.output;
    auto joliet = RunCommand({"isoinfo", "-J", "-l", "-i", path});
    EXPECT_NE(joliet.output.find("archive.tar.gz"), std::string::npos) << joliet.output;
}

TEST(WriteImage, PrimaryOnlyLayoutAndFailures) {
    cScratchDir dir;
    cHandTree tree;
    IsoNode& root = tree.Image().Root;
    const std::string disk = dir / "data.bin";
    WriteFile(disk, PatternBytes(5000, 7));
    IsoNode* sub = tree.AddDirectory(root, "odd");  // odd length: a path table pad byte
    ASSERT_NE(tree.AddDiskFile(*sub, "data.bin", disk), nullptr);
    IsoImage& image = tree.Image();
    const std::string path = dir / "plain.iso";
    image.File = MakeBlankImage(path, std::string(16 * 2048, '\0'));
    ASSERT_EQ(iso9660::RewriteImage(image, 0, nullptr), 0);

    const std::string bytes = ReadFile(path);
    EXPECT_EQ(ByteAt(bytes, 16 * 2048), 1);
    EXPECT_EQ(ByteAt(bytes, 17 * 2048), 255);
    EXPECT_EQ(Le32(bytes, 16 * 2048 + 140), 18u);
    // Path table: the root (number 1, parent 1), then ODD with parent 1 and a pad byte.
    const size_t table = 18 * 2048;
    EXPECT_EQ(Le32(bytes, 16 * 2048 + 132), 22u);
    EXPECT_EQ(ByteAt(bytes, table), 1);
    EXPECT_EQ(ByteAt(bytes, table + 6), 1);
    EXPECT_EQ(ByteAt(bytes, table + 10), 3);
    EXPECT_EQ(ByteAt(bytes, table + 16), 1);
    EXPECT_EQ(bytes.substr(table + 18, 4), std::string("ODD\0", 4));
    // The root's parent record: extent 0, length 0, flags 2.
    const uint32_t rootExtent = Le32(bytes, 16 * 2048 + 156 + 2);
    const size_t parentRecord = rootExtent * 2048 + 34;
    EXPECT_EQ(Le32(bytes, parentRecord + 2), 0u);
    EXPECT_EQ(Le32(bytes, parentRecord + 10), 0u);
    EXPECT_EQ(ByteAt(bytes, parentRecord + 25), 2);
    EXPECT_EQ(CheckWithReaders(path, {}, dir, false), "");
    auto x = RunCommand({"isoinfo", "-i", path, "-x", "/ODD/DATA.BIN"});
    EXPECT_EQ(x.output, ReadFile(disk));

    // A source file gone since it was added fails the write.
    cHandTree missing;
    ASSERT_NE(missing.AddDiskFile(missing.Image().Root, "gone", disk), nullptr);
    missing.Image().Root.Children[0].SourcePath =
        missing.Image().Names.Intern(dir / "no-such-file");
    missing.Image().File = MakeBlankImage(dir / "second.iso", std::string(16 * 2048, '\0'));
    EXPECT_EQ(iso9660::RewriteImage(missing.Image(), kBothOptions, nullptr), -1);
}

namespace {

// A hand tree whose files lie in the image file itself, each sector of the file
// holding bytes of its own so that a misplaced sector shows.
struct sImageFile {
    const char* name;
    uint32_t extent;
    uint32_t size;
};

std::string SectorBytes(uint64_t sector) {
    return PatternBytes(2048, static_cast<uint32_t>(sector) + 1000);
}

}  // namespace

TEST(PlaceFileData, OverlappingMovesSharedDataAndEmptyFiles) {
    cScratchDir dir;
    const std::string path = dir / "moves.iso";
    std::string content;
    for (uint64_t s = 0; s < 80; ++s) content += SectorBytes(s);
    const sImageFile layout[] = {
        {"a", 20, 3 * 2048},      // moves up over its own old place
        {"b", 30, 2 * 2048 - 7},  // moves down over its own old place
        {"b-link", 30, 2 * 2048 - 7}, {"empty", 40, 0}, {"far", 60, 5000}, {"tail", 70, 2048},
    };
    cHandTree tree;
    IsoNode* sub = tree.AddDirectory(tree.Image().Root, "sub");
    std::vector<IsoNode*> nodes;
    for (const auto& f : layout) {
        IsoNode node;
        node.Name = tree.Image().Names.Intern(f.name);
        node.Extent = f.extent;
        node.Size = f.size;
        IsoNode* added = tree.AddDirectory(*sub, f.name);  // a slot, made a file below
        *added = node;
        nodes.push_back(added);
    }
    IsoImage& image = tree.Image();
    image.ImageSectors = 80;
    image.File = MakeBlankImage(path, content);

    std::vector<int> progress;
    uint32_t end = 0;
    uint64_t moved = 0;
    ASSERT_TRUE(iso9660::PlaceFileData(
        image, 25, [&](int p) { progress.push_back(p); }, end, moved));
    // a: 25..27, b and its link: 28..29, empty: 30, far: 30..32, tail: 33.
    const uint32_t expected[] = {25, 28, 28, 30, 30, 33};
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i]->Extent, expected[i]) << layout[i].name;
    EXPECT_EQ(end, 34u);
    EXPECT_EQ(moved, 3u + 2u + 3u + 1u);
    const std::string after = ReadFile(path);
    for (size_t i = 0; i < nodes.size(); ++i)
        for (uint32_t s = 0; s * 2048 < layout[i].size; ++s)
            EXPECT_EQ(after.substr((nodes[i]->Extent + s) * size_t{2048}, 2048),
                      SectorBytes(layout[i].extent + s))
                << layout[i].name << " sector " << s;
    ASSERT_FALSE(progress.empty());
    EXPECT_LE(progress.back(), 97);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1], progress[i]);

    // Placed again from where they now lie, nothing moves: a file open for reading only
    // would refuse any write.
    uint32_t error = 0;
    image.File = platform::OpenFile(path, platform::enOpenMode::kRead, error);
    ASSERT_TRUE(iso9660::PlaceFileData(image, 25, nullptr, end, moved));
    EXPECT_EQ(moved, 0u);

    // Data said to lie beyond the image is refused before anything is written.
    nodes[5]->Extent = 79;
    nodes[5]->Size = 3 * 2048;
    image.File = platform::OpenFile(path, platform::enOpenMode::kReadWrite, error);
    EXPECT_FALSE(iso9660::PlaceFileData(image, 20, nullptr, end, moved));
    EXPECT_EQ(ReadFile(path), after);
}

TEST(PlaceFileData, OffsetsBeyondTwoGibibytes) {
    // A sparse image of 3 GiB whose file lies beyond 2 GiB: 32-bit byte offsets would
    // read and write the wrong place.
    cScratchDir dir;
    const std::string path = dir / "large.iso";
    const uint32_t far = (5u << 30) / 2 / 2048;  // sector at 2.5 GiB
    {
        WriteFile(path, "");
        std::filesystem::resize_file(path, uint64_t{3} << 30);
    }
    uint32_t error = 0;
    platform::cFd file = platform::OpenFile(path, platform::enOpenMode::kReadWrite, error);
    const std::string data = PatternBytes(3 * 2048, 77);
    ASSERT_EQ(platform::WriteAt(file, uint64_t{far} * 2048, std::as_bytes(std::span(data)), error),
              data.size());
    cHandTree tree;
    IsoNode* slot = tree.AddDirectory(tree.Image().Root, "big");
    slot->Mode = 0;
    slot->Extent = far;
    slot->Size = static_cast<uint32_t>(data.size());
    IsoImage& image = tree.Image();
    image.ImageSectors = static_cast<uint32_t>((uint64_t{3} << 30) / 2048);
    image.File = std::move(file);
    uint32_t end = 0;
    uint64_t moved = 0;
    ASSERT_TRUE(iso9660::PlaceFileData(image, 30, nullptr, end, moved));
    EXPECT_EQ(slot->Extent, 30u);
    std::string got(data.size(), '\0');
    platform::ReadAt(image.File, 30 * 2048, std::as_writable_bytes(std::span(got)), error);
    EXPECT_EQ(got, data);
}

TEST(WriteImage, SortingKeepsTheBootImageAndItsTable) {
    // The children come unsorted, as a disc in another order gives them: sorting moves
    // the boot image to another slot, and the catalog must still name its data. The
    // loader lies in the image at sector 20 and carries a boot-information table.
    cScratchDir dir;
    std::string loaderBytes = PatternBytes(5000, 31);
    loaderBytes.replace(8, 4, std::string("\x10\0\0\0", 4));  // the primary descriptor's sector
    std::string content(20 * 2048, '\0');
    content += loaderBytes + std::string(3 * 2048 - loaderBytes.size(), '\0');
    const std::string other = dir / "a.txt";
    WriteFile(other, PatternBytes(3000, 32));

    cHandTree tree;
    IsoNode& root = tree.Image().Root;
    IsoNode* boot = tree.AddDirectory(root, "z-loader.bin");
    boot->Mode = 0;
    boot->Extent = 20;
    boot->Size = static_cast<uint32_t>(loaderBytes.size());
    ASSERT_NE(tree.AddDiskFile(root, "a.txt", other), nullptr);
    IsoImage& image = tree.Image();
    image.Flags = IsoImage::hasJoliet | IsoImage::hasBootRecord;
    image.BootNode = boot;
    image.BootLoadSize = 2048;
    image.PrimarySector = 16;
    image.BootCatalogSector = 0;  // zeros: a no-emulation entry
    image.ImageSectors = 23;
    const std::string path = dir / "boot.iso";
    image.File = MakeBlankImage(path, content);
    ASSERT_EQ(iso9660::RewriteImage(image, kBothOptions, nullptr), 0);
    ASSERT_NE(image.BootNode, nullptr);
    EXPECT_STREQ(image.BootNode->Name, "z-loader.bin");

    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes.substr(17 * 2048 + 7, 23), "EL TORITO SPECIFICATION");
    const uint32_t loadSector = Le32(bytes, 20 * 2048 + 40);
    EXPECT_EQ(loadSector, image.BootNode->Extent);
    EXPECT_EQ(ByteAt(bytes, 20 * 2048 + 38), 4);  // the load size of 2048 bytes, in 512-byte units
    std::string placed = bytes.substr(size_t{loadSector} * 2048, loaderBytes.size());
    EXPECT_EQ(Le32(placed, 12), loadSector);
    placed.replace(12, 4, loaderBytes.substr(12, 4));
    EXPECT_EQ(placed, loaderBytes);
    EXPECT_EQ(CheckWithReaders(path, {{"a.txt", other}}, dir, true), "");
}

// Names that share a sort key ("a" and "a." split alike) must come out in one order
// whatever order they start in: the Joliet tree is measured after one sort and written
// after another that starts from the primary order, and the identifiers of such names
// differ in length, so another order could give the directory another size.
TEST(SortTree, NamesSharingAKeyGetOneOrderWhateverTheStart) {
    struct sRow {
        iso9660::enHierarchy hierarchy;
        const char* first;
        const char* second;
    };
    const sRow rows[] = {
        {iso9660::enHierarchy::kJoliet, "a", "a."},
        {iso9660::enHierarchy::kPrimary, "a", "a."},
        {iso9660::enHierarchy::kPrimary, "readme.txt", "README.TXT"},
    };
    auto sorted = [](iso9660::enHierarchy hierarchy, const char* x, const char* y) {
        cHandTree tree;
        IsoNode& root = tree.Image().Root;
        for (const char* name : {"m", x, y, "z"}) tree.AddDirectory(root, name)->Mode = 0;
        EXPECT_TRUE(iso9660::SortTree(tree.Image(), hierarchy));
        std::vector<std::string> names;
        for (uint32_t i = 0; i < root.ChildCount; ++i) names.emplace_back(root.Children[i].Name);
        return names;
    };
    for (const sRow& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " / " + row.second);
        EXPECT_EQ(sorted(row.hierarchy, row.first, row.second),
                  sorted(row.hierarchy, row.second, row.first));
    }
}

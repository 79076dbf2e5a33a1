// Damaged and hostile images: loops, names that are no plain names, records that overrun,
// extents past the end, and images past 2 GiB. Reading must go on with the rest of the
// tree, and extraction must stay inside its folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "IsoReadFixtures.h"
#include "VariedImages.h"
#include "iso9660/cIso9660.h"

namespace {

using namespace isotest;

// This builds an ISO 9660 both-byte-order field: four little-endian bytes, then the same bytes
// big-endian. For example, 0x01020304 becomes 04 03 02 01 01 02 03 04, with i=0 writing out[0] and
// out[7] and i=3 writing out[3] and out[4].
std::string BothEndian32(uint32_t v) {
    std::string out(8, '\0');
    for (int i = 0; i < 4; ++i) {
        out[size_t(i)] = static_cast<char>(v >> (8 * i));
        out[size_t(7 - i)] = static_cast<char>(v >> (8 * i));
    }
    return out;
}

// The fixture skips without xorriso, and each test builds its own image in m_dir and then patches
// its bytes.
class HostileImage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("xorriso")) GTEST_SKIP() << "xorriso is not installed";
    }

    // Start of the one Joliet directory record named name.
    uint64_t JolietRecord(const std::string& image, const std::string& name) {
        // In a directory record the identifier starts at byte 33, and byte 32 holds its length in
        // bytes. A hit is therefore accepted only when the byte before it equals twice the name
        // length, for example 4 for "bb"; other occurrences are rejected. If no hit qualifies, the
        // test fails and 0 is returned.
        const auto hits = FindBytes(image, JolietBytes(name));
        const std::string all = ReadFile(image);
        for (uint64_t hit : hits) {
            if (hit >= 33 && static_cast<uint8_t>(all[hit - 1]) == name.size() * 2) return hit - 33;
        }
        ADD_FAILURE() << "no record " << name;
        return 0;
    }

    // A separate engine is used for each lookup. The result is 0 when the image does not open or
    // the path is not found.
    uint32_t ExtentOf(const std::string& image, const char* path) {
        cIso9660 engine;
        if (!engine.OpenImage(image.c_str())) return 0;
        const IsoNode* node =
            engine.FindNode(&engine.Image()->Root, path, nullptr, cIso9660::kWholePath);
        return node ? node->Extent : 0;
    }

    static std::set<std::string> Listing(cIso9660& engine) {
        return EngineListing(engine.Image()->Root, enListForm::kJoliet);
    }

    cTempDir m_dir;
};

TEST_F(HostileImage, DirectoriesPointingBackOrTwiceAreCut) {
    const std::string image =
        MakeIso(m_dir, "loop.iso",
                {{"aa/bb/cc.txt", "c"}, {"aa/keep.txt", "k"}, {"dd/ee.txt", "e"}, {"zz.txt", "z"}},
                {"xorriso", "-as", "mkisofs", "-J"});
    ASSERT_FALSE(image.empty());
    const uint32_t rootExtent = ExtentOf(image, "");
    const uint32_t aaExtent = ExtentOf(image, "aa");
    ASSERT_NE(aaExtent, 0u);
    // Offset 2 of a record is its extent field. aa/bb now points back at the root, and dd now
    // points at aa's extent.
    PatchFile(image, JolietRecord(image, "bb") + 2,
              BothEndian32(rootExtent));  // aa/bb is the root again
    PatchFile(image, JolietRecord(image, "dd") + 2, BothEndian32(aaExtent));  // dd is aa again

    cIso9660 engine;
    ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
    // aa/bb disappears entirely, and dd stays but is empty. The damage is reported as a loop, and
    // extracting the whole tree still succeeds.
    EXPECT_EQ(Listing(engine),
              (std::set<std::string>{"aa/", "aa/keep.txt\t1", "dd/", "zz.txt\t1"}));
    EXPECT_EQ(engine.ReadDamage(), iso9660::kDamageLoop);
    cTempDir out;
    EXPECT_EQ(engine.ExtractDirectory(out.Path().c_str(), "", false), 0);
}

// A second entry named like a folder beside it (a folder or a file) could not be told
// apart by path: the folder's contents would be out of reach. The first one stays.
TEST_F(HostileImage, AFolderNameTakenTwiceKeepsTheFirst) {
    // The replacement names are as long as the old ones, so the record lengths stay valid.
    // Renaming "ab" and "ac" to "aa" gives a second folder and a file with the first folder's
    // name.
    const std::string image =
        MakeIso(m_dir, "twice.iso",
                {{"aa/one.txt", "1"}, {"ab/two.txt", "2"}, {"ac", "3"}, {"zz.txt", "z"}},
                {"xorriso", "-as", "mkisofs", "-J"});
    ASSERT_FALSE(image.empty());
    PatchFile(image, JolietRecord(image, "ab") + 33, JolietBytes("aa"));  // a second folder aa
    PatchFile(image, JolietRecord(image, "ac") + 33, JolietBytes("aa"));  // and a file aa

    cIso9660 engine;
    ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
    // Only the first "aa" and its child remain, the damage kind is bad records, and a path lookup
    // reaches that first folder.
    EXPECT_EQ(Listing(engine), (std::set<std::string>{"aa/", "aa/one.txt\t1", "zz.txt\t1"}));
    EXPECT_EQ(engine.ReadDamage(), iso9660::kDamageBadRecords);
    EXPECT_NE(engine.FindNode(&engine.Image()->Root, "aa/one.txt", nullptr, cIso9660::kWholePath),
              nullptr);
}

TEST_F(HostileImage, NamesThatAreNoPlainNamesAreSkipped) {
    const std::string image = MakeIso(m_dir, "names.iso",
                                      {{"n1.txt", "1"},
                                       {"n2.txt", "2"},
                                       {"n3.txt", "3"},
                                       {"n4dir/inner.txt", "4"},
                                       {"fine.txt", "f"}},
                                      {"xorriso", "-as", "mkisofs", "-J"});
    ASSERT_FALSE(image.empty());
    // Each replacement keeps the identifier's byte length. "n1.txt" takes 12 bytes, so ".." (4
    // bytes) is padded with 8 NULs; "n4dir" takes 10 bytes, so "." (2 bytes) gets 8 NULs.
    PatchFile(image, JolietRecord(image, "n1.txt") + 33, JolietBytes("..") + std::string(8, '\0'));
    PatchFile(image, JolietRecord(image, "n2.txt") + 33, JolietBytes("../etc"));
    PatchFile(image, JolietRecord(image, "n3.txt") + 33, JolietBytes("      "));
    PatchFile(image, JolietRecord(image, "n4dir") + 33, JolietBytes(".") + std::string(8, '\0'));

    cIso9660 engine;
    ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
    // Every patched entry is dropped, and n4dir's contents go with it.
    EXPECT_EQ(Listing(engine), (std::set<std::string>{"fine.txt\t1"}));
    const fs::path out = m_dir.Path() / "out";
    fs::create_directory(out);
    EXPECT_EQ(engine.ExtractDirectory(out.c_str(), "", false), 0);
    // The top of m_dir must hold only the image, its source tree and out, so no ".." name wrote
    // anything outside out.
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(m_dir.Path()))
        top.insert(e.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"names.iso", "names.iso.src", "out"}));

    // Primary names carry bytes as they are: a NUL or a "/" inside one is refused too.
    const std::string primary =
        MakeIso(m_dir, "primary.iso",
                {{"NULNAME.TXT", "1"}, {"SLASH.TXT", "2"}, {"UP/A", "3"}, {"OK.TXT", "4"}},
                {"genisoimage"});
    ASSERT_FALSE(primary.empty());
    // In the primary tree the third byte of one name becomes NUL and the third byte of another
    // becomes "/". Every place where the length byte 2 is followed by "UP" is rewritten to "..".
    PatchFile(primary, FindBytes(primary, "NULNAME.TXT").at(0) + 2, std::string(1, '\0'));
    PatchFile(primary, FindBytes(primary, "SLASH.TXT").at(0) + 2, "/");
    for (uint64_t hit : FindBytes(primary, std::string("\x02UP", 3)))
        PatchFile(primary, hit + 1, "..");
    cIso9660 reader;
    ASSERT_NE(reader.OpenImage(primary.c_str()), nullptr);
    EXPECT_EQ(EngineListing(reader.Image()->Root, enListForm::kPrimary),
              (std::set<std::string>{"OK.TXT\t1"}));
}

TEST_F(HostileImage, DamagedRecordsCostOnlyTheirSector) {
    // 200 entries make the directory "many" span several 2048-byte sectors. The assertion below
    // checks that the two chosen records lie in different sectors.
    std::vector<tTreeEntry> entries;
    for (int i = 0; i < 200; ++i) entries.push_back({"many/f" + std::to_string(1000 + i), "x"});
    entries.push_back({"after/ok.txt", "ok"});
    const std::string image =
        MakeIso(m_dir, "records.iso", entries, {"xorriso", "-as", "mkisofs", "-J"});
    ASSERT_FALSE(image.empty());
    // Records of the first and of a later sector of the directory "many".
    const uint64_t early = JolietRecord(image, "f1010");
    const uint64_t late = JolietRecord(image, "f1150");
    ASSERT_NE(early / 2048, late / 2048);
    // The record's first byte, its length, is set to 10, which is shorter than its fixed fields.
    // The record for f1160 gets an identifier length of 240 bytes, which runs past the record's
    // end.
    PatchFile(image, early, std::string(1, '\x0a'));              // too short for its fields
    PatchFile(image, JolietRecord(image, "f1160") + 32, "\xf0");  // identifier overruns the record

    cIso9660 engine;
    ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
    const auto listing = Listing(engine);
    // f1009 survives but f1010 is lost, f1150 survives but f1160 is lost, and the following sector
    // (f1199) and folder read as usual.
    EXPECT_TRUE(listing.count("many/f1009\t1"));
    EXPECT_FALSE(listing.count("many/f1010\t1"));
    EXPECT_FALSE(listing.count("many/f1160\t1"));
    EXPECT_TRUE(listing.count("many/f1150\t1"));
    EXPECT_TRUE(listing.count("many/f1199\t1"));
    EXPECT_TRUE(listing.count("after/ok.txt\t2"));
}

TEST_F(HostileImage, ExtentsPastTheEndGiveNoDataAndNoCrash) {
    const std::string image = MakeIso(m_dir, "ext.iso",
                                      {{"far.txt", "far"},
                                       {"gg/in.txt", "in"},
                                       {"big/x", "x"},
                                       {"ok.txt", "ok"},
                                       {"nothing", ""}},
                                      {"xorriso", "-as", "mkisofs", "-J"});
    ASSERT_FALSE(image.empty());
    // Offset 2 is the extent and offset 10 the data length. far.txt and the empty file get extents
    // far past the end, gg's contents are placed past the end, and big's length is made to run
    // past the end.
    PatchFile(image, JolietRecord(image, "far.txt") + 2, BothEndian32(0x7ffffff0));
    PatchFile(image, JolietRecord(image, "gg") + 2, BothEndian32(0xfffffff0));
    PatchFile(image, JolietRecord(image, "big") + 10,
              BothEndian32(0xfffff800));  // runs past the end
    PatchFile(image, JolietRecord(image, "nothing") + 2, BothEndian32(0xfffffff0));

    cIso9660 engine;
    ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
    const auto listing = Listing(engine);
    // Sizes still come from the records, so far.txt is listed with 3 bytes. gg is listed but has
    // no children, and big/x is still read.
    EXPECT_TRUE(listing.count("far.txt\t3"));
    EXPECT_TRUE(listing.count("gg/"));
    EXPECT_FALSE(listing.count("gg/in.txt\t2"));
    EXPECT_TRUE(listing.count("big/x\t1"));
    const std::string out = m_dir / "far.out";
    // Extracting far.txt fails without creating a file, while the empty file with a bogus extent
    // still extracts, because there is no data to read.
    EXPECT_EQ(engine.ExtractFile("far.txt", out.c_str(), false), -1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(engine.ExtractFile("ok.txt", (m_dir / "ok.out").c_str(), false), 0);
    EXPECT_EQ(engine.ExtractFile("nothing", (m_dir / "nothing.out").c_str(), false), 0);
    EXPECT_EQ(fs::file_size(m_dir / "nothing.out"), 0u);
}

// Offsets past 2 GiB and 4 GiB of file bytes: a sparse image whose directory and file data
// were moved to the far end of a 3 GiB file.
TEST_F(HostileImage, ReadsAndExtractsPastTwoGiB) {
    const std::string image =
        MakeIso(m_dir, "far.iso", {{"dir/data.bin", Pattern(5000, 7)}, {"near.txt", "n"}},
                {"xorriso", "-as", "mkisofs", "-J"});
    ASSERT_FALSE(image.empty());
    const uint32_t dirExtent = ExtentOf(image, "dir");
    const uint32_t dataExtent = ExtentOf(image, "dir/data.bin");
    const std::string all = ReadFile(image);
    // (3 << 30) / 2048 is 1572864 sectors, so kFarDir is 1572848, which is 16 sectors or 32 KiB
    // below 3 GiB. The data starts 4 sectors after it.
    constexpr uint32_t kFarDir = (3u << 30) / 2048 - 16;  // 32 KiB below 3 GiB
    constexpr uint32_t kFarData = kFarDir + 4;
    // The directory's sector is copied and the data.bin record inside it, starting 33 bytes before
    // the name, is repointed to kFarData. Then the Joliet record of "dir" is repointed to kFarDir.
    std::string dirSector = all.substr(uint64_t{dirExtent} * 2048, 2048);
    const auto hit = dirSector.find(JolietBytes("data.bin"));
    ASSERT_NE(hit, std::string::npos);
    dirSector.replace(hit - 33 + 2, 8, BothEndian32(kFarData));
    PatchFile(image, JolietRecord(image, "dir") + 2, BothEndian32(kFarDir));
    // The file is grown to kFarDir + 16 sectors, exactly 3 GiB, without writing the gap, before
    // the directory sector and the 5000 data bytes are written at the far offsets.
    std::filesystem::resize_file(image, uint64_t{kFarDir + 16} * 2048);  // sparse
    PatchFile(image, uint64_t{kFarDir} * 2048, dirSector);
    PatchFile(image, uint64_t{kFarData} * 2048, all.substr(uint64_t{dataExtent} * 2048, 5000));

    cIso9660 engine;
    ASSERT_NE(engine.OpenImage(image.c_str()), nullptr);
    const IsoNode* data =
        engine.FindNode(&engine.Image()->Root, "dir/data.bin", nullptr, cIso9660::kWholePath);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Extent, kFarData);
    const std::string out = m_dir / "data.out";
    // ExtractNode is given the node found above, not a path.
    ASSERT_EQ(engine.ExtractNode(out.c_str(), data, false), 0);
    EXPECT_EQ(ReadFile(out), Pattern(5000, 7));
}

}  // namespace

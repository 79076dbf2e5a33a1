// The on-disc fields the image writer encodes, checked byte by byte against the
// ISO 9660, Joliet and El Torito layouts.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/cByteWriter.h"
#include "iso9660/format/Dates.h"
#include "iso9660/format/DirectoryRecord.h"
#include "iso9660/format/ElTorito.h"
#include "iso9660/format/Names.h"
#include "iso9660/format/PathTableRecord.h"
#include "iso9660/format/VolumeDescriptor.h"

using namespace iso9660;

namespace {

using Sector = std::array<std::byte, kSectorSize>;

// Reads a byte as a number, so failures print values rather than std::byte.
uint8_t At(const Sector& s, size_t i) {
    return static_cast<uint8_t>(s[i]);
}
std::string Str(const Sector& s, size_t offset, size_t n) {
    return std::string(reinterpret_cast<const char*>(s.data()) + offset, n);
}

}  // namespace

// The little-endian write at 3 would need bytes 3 and 4. Byte 3 still holding 4 afterwards shows
// that a refused write leaves nothing behind.
TEST(ByteWriter, RefusesFieldsPastTheEnd) {
    std::array<std::byte, 4> buf{};
    cByteWriter out(buf);
    EXPECT_TRUE(out.U32Be(0, 0x01020304));
    EXPECT_FALSE(out.U16Le(3, 0xFFFF));
    EXPECT_FALSE(out.Fill(5, 0, 0));
    EXPECT_EQ(static_cast<uint8_t>(buf[3]), 4);
}

struct PrimaryNameCase {
    const char* name;
    const char* id;
};
// The name is split at its last dot, the base is cut to eight characters and the extension to
// three, and the result is upper-cased. "archive.tar.gz" has the base "archive.tar", cut to
// "archive.", which gives "ARCHIVE." plus ".GZ".
const PrimaryNameCase kPrimaryNames[] = {
    {"archive.tar.gz", "ARCHIVE..GZ"}, {"readme", "README"}, {"verylongname.text", "VERYLONG.TEX"},
    {"isolinux.bin", "ISOLINUX.BIN"},  {".hidden", ".HID"},  {"trail.", "TRAIL."},
    {"Mixed-Case_9.c", "MIXED-CA.C"},
};

TEST(MakePrimaryName, BaseAndLastExtensionCut) {
    for (const auto& c : kPrimaryNames) EXPECT_EQ(MakePrimaryName(c.name), c.id) << c.name;
}

// One-byte identifiers 0x00 and 0x01 are a directory's self and parent entries.
TEST(MakeIdentifier, NamesThatWouldReadAsSelfOrParentBecomeUnderscore) {
    EXPECT_EQ(MakeIdentifier(enHierarchy::kPrimary, "\x01"), "_");
    EXPECT_EQ(MakeIdentifier(enHierarchy::kPrimary, std::string(1, '\0')), "_");
    EXPECT_EQ(MakeIdentifier(enHierarchy::kJoliet, ""), "_");
    EXPECT_EQ(MakeIdentifier(enHierarchy::kJoliet, "\x01"),
              std::string("\0\x01", 2));  // two bytes: not special
}

// The generated identifiers are compared, not the long names: "readme.TXT" and "README.txt" both
// give README.TXT. When the bases are equal, an empty extension sorts first.
TEST(ComparePrimaryNames, ComparesIdentifiersBaseThenExtension) {
    EXPECT_LT(ComparePrimaryNames("a.txt", "a-b.txt"), 0);  // base "A" is a prefix of "A-B"
    EXPECT_LT(ComparePrimaryNames("boot", "boot.cat"), 0);
    EXPECT_EQ(ComparePrimaryNames("readme.TXT", "README.txt"), 0);
    EXPECT_GT(ComparePrimaryNames("zeta", "alpha"), 0);
    EXPECT_LT(ComparePrimaryNames("b.a", "b.b"), 0);
}

TEST(MakeJolietName, Ucs2BigEndianWithReplacementsAndLengthCap) {
    // The UTF-8 bytes C3 A9 decode to U+00E9, which is written big-endian as 00 E9.
    EXPECT_EQ(MakeJolietName("a\xC3\xA9"), std::string("\0a\0\xE9", 4));
    // A four-byte sequence is not one character: each of its bytes gives U+FFFD.
    EXPECT_EQ(MakeJolietName("\xF0\x9F\x98\x80"), "\xFF\xFD\xFF\xFD\xFF\xFD\xFF\xFD");
    EXPECT_EQ(MakeJolietName(std::string(300, 'x')).size(), 2 * kMaxJolietUnits);
    // The longest Joliet name must still fit within the one-byte record length.
    EXPECT_LE(DirectoryRecordLength(2 * kMaxJolietUnits), 255u);
}

TEST(DiscDates, RecordingAndDescriptorForms) {
    Sector s{};
    cByteWriter out(s);
    const int64_t june2010 = 1275395696;  // 2010-06-01 12:34:56 UTC
    ASSERT_TRUE(WriteRecordingDate(out, 0, june2010));
    // The fields are years since 1900 (2010 gives 110), month, day, hour, minute and second, then
    // a zero GMT offset.
    const uint8_t expected[7] = {110, 6, 1, 12, 34, 56, 0};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(At(s, i), expected[i]) << i;
    ASSERT_TRUE(WriteDescriptorDate(out, 100, june2010));
    EXPECT_EQ(Str(s, 100, 17), std::string("2010060112345600\0", 17));
    ASSERT_TRUE(WriteDescriptorDate(out, 200, 0));
    EXPECT_EQ(Str(s, 200, 17), std::string("0000000000000000\0", 17));
    // The sector is filled with 0xEE first, so all-zero bytes prove that a negative time wrote
    // zeros rather than skipping the field.
    s.fill(std::byte{0xEE});
    ASSERT_TRUE(WriteRecordingDate(out, 0, -5));
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(At(s, i), 0) << i;
}

TEST(TextField, PrimaryUpperCaseAndJolietPadding) {
    Sector s{};
    cByteWriter out(s);
    ASSERT_TRUE(WritePrimaryTextField(out, 0, 8, "rescue"));
    EXPECT_EQ(Str(s, 0, 8), "RESCUE  ");
    ASSERT_TRUE(WriteJolietTextField(out, 10, 32, "Disk1"));
    EXPECT_EQ(Str(s, 10, 10), std::string("\0D\0i\0s\0k\0"
                                          "1",
                                          10));
    // Offsets 20 to 41, the rest of the 32-byte field, hold eleven 00 20 space units.
    for (size_t i = 20; i < 42; i += 2) EXPECT_EQ(Str(s, i, 2), std::string("\0 ", 2)) << i;
    // Width 37 is odd: eighteen space units fill offsets 100 to 135, and byte 136 is zero.
    ASSERT_TRUE(WriteJolietTextField(out, 100, 37, ""));
    for (size_t i = 100; i < 136; i += 2) EXPECT_EQ(Str(s, i, 2), std::string("\0 ", 2)) << i;
    EXPECT_EQ(At(s, 136), 0);
    EXPECT_FALSE(WritePrimaryTextField(out, 2040, 32, "x"));
}

TEST(DirectoryRecord, EvenIdentifierGetsPaddingAndBothByteOrders) {
    Sector s{};
    s.fill(std::byte{0xEE});
    cByteWriter out(s);
    const sRecordFields f{0x00012345, 4096, 0, true, "AB"};
    ASSERT_TRUE(EncodeDirectoryRecord(out, 0, f));
    // The record is 33 fixed bytes, two identifier bytes and one pad byte, added because the
    // identifier length is even.
    EXPECT_EQ(At(s, 0), 36);
    EXPECT_EQ(Str(s, 2, 8), std::string("\x45\x23\x01\0\0\x01\x23\x45", 8));
    EXPECT_EQ(At(s, 25), 2);
    EXPECT_EQ(Str(s, 28, 4), std::string("\1\0\0\1", 4));
    EXPECT_EQ(Str(s, 33, 3), std::string("AB\0", 3));
    EXPECT_EQ(At(s, 36), 0xEE);  // nothing written past the record
    ASSERT_TRUE(EncodePathTableRecord(out, 100, 21, 1, "BOO", true));
    // With true as the last argument the numbers come out big-endian: extent 21 as 00 00 00 15 and
    // parent 1 as 00 01. The odd-length "BOO" gets a pad byte, so the record is 8 + 3 + 1 = 12
    // bytes.
    EXPECT_EQ(Str(s, 100, 12), std::string("\3\0\0\0\0\x15\0\1BOO\0", 12));
}

TEST(VolumeDescriptors, JolietDescriptorFields) {
    Sector s{};
    sVolumeFields v;
    v.volumeId = "Disk1";
    v.spaceSectors = 300;
    v.pathTableBytes = 10;
    v.typeLSector = 21;
    v.typeMSector = 22;
    v.rootExtent = 25;
    v.rootBytes = 2048;
    ASSERT_TRUE(EncodeVolumeDescriptor(s, v, enHierarchy::kJoliet, 1275395696));
    EXPECT_EQ(Str(s, 0, 7), std::string("\2CD001\1", 7));
    // Bytes 88 to 91 hold the Joliet escape sequence. Bytes 80 to 87 hold the 300-sector space,
    // 0x12C, in both byte orders.
    EXPECT_EQ(Str(s, 88, 4), std::string("\x25\x2F\x43\0", 4));
    EXPECT_EQ(Str(s, 80, 8), std::string("\x2C\x01\0\0\0\0\x01\x2C", 8));
    EXPECT_EQ(Str(s, 148, 4), std::string("\0\0\0\x16", 4));
    // The root record at 156 is 33 bytes plus a one-byte identifier, 34 in all, with directory
    // flag 2 at its offset 25.
    EXPECT_EQ(At(s, 156), 34);
    EXPECT_EQ(At(s, 156 + 25), 2);
    EXPECT_EQ(Str(s, 813, 16), "2010060112345600");
    // The expiration date stays zero, and byte 881 is the file structure version.
    EXPECT_EQ(Str(s, 847, 16), "0000000000000000");
    EXPECT_EQ(At(s, 881), 1);
    ASSERT_TRUE(EncodeBootRecord(s, 20));
    EXPECT_EQ(Str(s, 0, 30), std::string("\0CD001\1EL TORITO SPECIFICATION", 30));
    EXPECT_EQ(Str(s, 71, 4), std::string("\x14\0\0\0", 4));
}

struct CatalogCase {
    uint32_t bytes;
    uint8_t media;
    uint16_t count;
};
// 5000 bytes is no floppy size, so it gives media 0 and a count of 12: three 2048-byte sectors of
// four 512-byte units each.
const CatalogCase kCatalogCases[] = {
    {2048, 0, 4}, {1474560, 2, 2880}, {1228800, 1, 2400}, {2949120, 3, 5760}, {5000, 0, 12},
};

TEST(BootCatalog, ChecksumMediaTypeAndCount) {
    for (const auto& c : kCatalogCases) {
        Sector s{};
        ASSERT_TRUE(EncodeBootCatalog(s, BootMediaType(c.bytes), BootSectorCount(c.bytes), 0x1234));
        uint16_t sum = 0;
        // The sixteen little-endian words of the validation entry must sum to zero modulo 65536.
        for (size_t i = 0; i < 32; i += 2)
            sum = static_cast<uint16_t>(sum + (At(s, i) | (At(s, i + 1) << 8)));
        EXPECT_EQ(sum, 0) << c.bytes;
        // 0x88 marks the default entry bootable. Bytes 38 to 39 hold the sector count and bytes 40
        // to 43 the load sector, both little-endian.
        EXPECT_EQ(At(s, 32), 0x88);
        EXPECT_EQ(At(s, 33), c.media) << c.bytes;
        EXPECT_EQ(At(s, 38) | (At(s, 39) << 8), c.count) << c.bytes;
        EXPECT_EQ(Str(s, 40, 4), std::string("\x34\x12\0\0", 4));
    }
}

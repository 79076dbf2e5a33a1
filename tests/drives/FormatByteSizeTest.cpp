/*
 * Checks FormatByteSize's text in three ways. In UK English it checks the number, the 1024-based
 * unit up to TB and the rounding. It checks the unit names of each of the four languages. It
 * checks that the decimal point stays a full stop whatever the process locale is.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>

#include "drives/FormatByteSize.h"

namespace {

TEST(FormatByteSize, EnglishTable) {
    struct sCase {
        int64_t bytes;
        const char* text;
    };
    // 1126 is 1024 + 102, less than a tenth past 1 kB, and shows whole, while 1127 passes the
    // tenth. 2047 and 1048575 round up to 2.0 and 1024.0 yet keep the smaller unit. TB is the last
    // unit, so 2^50 reads 1024 TB.
    const sCase cases[] = {
        {0, "0 bytes"},
        {1, "1 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 kB"},
        {1126, "1 kB"},
        {1127, "1.1 kB"},
        {1536, "1.5 kB"},
        {2047, "2.0 kB"},
        {2048, "2 kB"},
        {1048575, "1024.0 kB"},
        {1048576, "1 MB"},
        {int64_t{15728640} * 512, "7.5 GB"},
        {int64_t{1} << 40, "1 TB"},
        {int64_t{1} << 50, "1024 TB"},
        {INT64_MAX, "8388608 TB"},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(FormatByteSize(c.bytes, enUiLanguage::kEnglishUk), c.text) << c.bytes;
}

TEST(FormatByteSize, UnitsOfEachLanguage) {
    struct sCase {
        enUiLanguage language;
        const char* units[5];
    };
    const sCase cases[] = {
        {enUiLanguage::kEnglishUk, {"bytes", "kB", "MB", "GB", "TB"}},
        {enUiLanguage::kGerman, {"Byte", "KB", "MB", "GB", "TB"}},
        {enUiLanguage::kFrench, {"octet", "Ko", "Mo", "Go", "To"}},
        {enUiLanguage::kRussian, {"байт", "КБ", "МБ", "ГБ", "ТБ"}},
    };
    for (const sCase& c : cases) {
        EXPECT_EQ(FormatByteSize(512, c.language), std::string("512 ") + c.units[0]);
        EXPECT_EQ(FormatByteSize(1536, c.language), std::string("1.5 ") + c.units[1]);
        // 3 << 20 is 3 MB, 15 << 29 is 7.5 GB and 1 << 41 is 2 TB.
        EXPECT_EQ(FormatByteSize(int64_t{3} << 20, c.language), std::string("3 ") + c.units[2]);
        EXPECT_EQ(FormatByteSize(int64_t{15} << 29, c.language), std::string("7.5 ") + c.units[3]);
        EXPECT_EQ(FormatByteSize(int64_t{1} << 41, c.language), std::string("2 ") + c.units[4]);
    }
}

// A GUI toolkit sets the process locale from the environment; the text keeps its
// full stop anyway.
TEST(FormatByteSize, DecimalPointIgnoresTheProcessLocale) {
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    const char* used = nullptr;
    for (const char* name : locales)
        if (std::setlocale(LC_NUMERIC, name)) {
            used = name;
            break;
        }
    if (!used) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(FormatByteSize(1536, enUiLanguage::kGerman), "1.5 KB");
    // Puts back the C locale for the tests that run later in the process.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace

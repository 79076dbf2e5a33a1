/*
 * Checks the string table against its English text. Each text id from 101 to 139, in each of the
 * four languages, must be empty exactly when the English one is, and must keep the English
 * placeholders and line breaks in the same order. FormatString must fill the %s slots in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "res/strings/StringTable.h"

namespace {

constexpr enUiLanguage kLanguages[] = {enUiLanguage::kEnglishUk, enUiLanguage::kGerman,
                                       enUiLanguage::kFrench, enUiLanguage::kRussian};

// What a translation must keep from the English text: its placeholders in order and its
// line breaks.
std::string Skeleton(std::string_view text) {
    std::string out;
    // Positions are scanned one by one, so the marks appear in text order: "Error %08x\nRetry %s"
    // gives "%08x\\n%s".
    for (size_t i = 0; i < text.size(); ++i) {
        // A break is written as the two characters backslash and n, so a failing comparison prints
        // readably.
        if (text[i] == '\n') out += "\\n";
        if (text.substr(i).starts_with("%s")) out += "%s";
        if (text.substr(i).starts_with("%08x")) out += "%08x";
    }
    return out;
}

TEST(StringTable, EveryLanguageHasEveryTextWithTheSamePlaceholdersAndBreaks) {
    for (uint32_t id = 101; id <= 139; ++id) {
        std::string_view english = strings::LoadString(id, enUiLanguage::kEnglishUk);
        for (enUiLanguage language : kLanguages) {
            std::string_view text = strings::LoadString(id, language);
            EXPECT_EQ(text.empty(), english.empty()) << id;
            EXPECT_EQ(Skeleton(text), Skeleton(english)) << id;
        }
    }
    // Id 115 is empty in English, so the emptiness check also covers an empty entry.
    EXPECT_EQ(strings::LoadString(115, enUiLanguage::kEnglishUk), "");
    EXPECT_EQ(Skeleton(strings::LoadString(113)), "%s\\n%s\\n");
}

TEST(StringTable, FormatsTextAndCodePlaceholdersInOrder) {
    EXPECT_EQ(
        strings::FormatString(strings::LoadString(114, enUiLanguage::kEnglishUk), {"1 GB", "2 MB"}),
        "Not enough disk space to perform the operation. Required: 1 GB, available: 2 "
        "MB.\nTo proceed with the operation, free disk space and click OK.");
    // The error code reaches FormatString already as text, so it fills an ordinary %s slot.
    EXPECT_EQ(strings::FormatString(strings::LoadString(120, enUiLanguage::kGerman),
                                    {strings::HexCode(0x800000cbu)}),
              "Fehler 0x800000cb beim Erstellen des Notfall-USB-Datenträgers.");
    // A percent sign in an argument stays as it is; a missing argument leaves nothing.
    EXPECT_EQ(strings::FormatString("a %s b %s", {"100%s"}), "a 100%s b ");
}

}  // namespace

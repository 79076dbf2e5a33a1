/*
 * Checks how the interface language is chosen: from a locale name by its primary language, from
 * LC_ALL, LC_MESSAGES and LANG in that order, and per thread once selected. cLocaleEnvironment
 * sets the three variables for one case and unsets all of them when it goes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "common/UiLanguage.h"

namespace {

class cLocaleEnvironment {
public:
    cLocaleEnvironment(const char* all, const char* messages, const char* lang) {
        Set("LC_ALL", all);
        Set("LC_MESSAGES", messages);
        Set("LANG", lang);
    }
    ~cLocaleEnvironment() {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
    }

private:
    static void Set(const char* name, const char* value) {
        // A null value unsets the variable, so a case can tell unset apart from empty.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
};

TEST(UiLanguage, PrimaryLanguageOfTheLocaleName) {
    struct sCase {
        const char* locale;
        enUiLanguage language;
    };
    // Only the language code counts, so de_CH is German. Unsupported codes such as uk, the C and
    // POSIX locales, an empty name and a name that merely starts with de all give UK English.
    for (sCase c : {sCase{"de_DE.UTF-8", enUiLanguage::kGerman},
                    {"de_CH", enUiLanguage::kGerman},
                    {"de", enUiLanguage::kGerman},
                    {"fr_CA.UTF-8", enUiLanguage::kFrench},
                    {"ru_RU.UTF-8", enUiLanguage::kRussian},
                    {"uk_UA.UTF-8", enUiLanguage::kEnglishUk},
                    {"en_US.UTF-8", enUiLanguage::kEnglishUk},
                    {"C", enUiLanguage::kEnglishUk},
                    {"POSIX", enUiLanguage::kEnglishUk},
                    {"C.UTF-8", enUiLanguage::kEnglishUk},
                    {"sr_RS@latin", enUiLanguage::kEnglishUk},
                    {"", enUiLanguage::kEnglishUk},
                    {"defr", enUiLanguage::kEnglishUk}})
        EXPECT_EQ(UiLanguageFromLocale(c.locale), c.language) << c.locale;
}

TEST(UiLanguage, LcAllThenLcMessagesThenLang) {
    struct sCase {
        const char* all;
        const char* messages;
        const char* lang;
        enUiLanguage language;
    };
    // The third case shows that an empty variable is passed over like an unset one.
    const sCase cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8", enUiLanguage::kFrench},
        {nullptr, "de_DE.UTF-8", "ru_RU.UTF-8", enUiLanguage::kGerman},
        {"", "", "ru_RU.UTF-8", enUiLanguage::kRussian},
        {nullptr, nullptr, nullptr, enUiLanguage::kEnglishUk},
    };
    for (const sCase& c : cases) {
        cLocaleEnvironment environment(c.all, c.messages, c.lang);
        EXPECT_EQ(SystemUiLanguage(), c.language);
    }
}

TEST(UiLanguage, SelectionBelongsToTheCallingThread) {
    cLocaleEnvironment german(nullptr, nullptr, "de_DE.UTF-8");
    // A thread that selects gets the language of the environment at that moment.
    std::thread([] { EXPECT_EQ(SelectUiLanguage(), enUiLanguage::kGerman); }).join();
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    // A new thread has selected nothing and so follows LANG as it now stands; once it selects,
    // changing LANG no longer moves its language.
    std::thread([] {
        EXPECT_EQ(CurrentUiLanguage(),
                  enUiLanguage::kFrench);  // never selected: follows the system
        SelectUiLanguage();
        ::setenv("LANG", "ru_RU.UTF-8", 1);
        EXPECT_EQ(CurrentUiLanguage(), enUiLanguage::kFrench);  // kept once selected
    }).join();
}

}  // namespace

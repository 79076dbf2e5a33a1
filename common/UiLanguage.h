#pragma once
#include <cstdlib>
#include <string_view>

// The four languages that every user-visible text exists in.
enum class enUiLanguage { kEnglishUk, kGerman, kFrench, kRussian };

// The language for a locale name such as "de_CH.UTF-8": its primary language
// decides; anything but German, French and Russian gives English (United Kingdom).
inline enUiLanguage UiLanguageFromLocale(std::string_view locale) {
    std::string_view primary = locale.substr(0, locale.find_first_of("_.@"));
    if (primary == "de") return enUiLanguage::kGerman;
    if (primary == "fr") return enUiLanguage::kFrench;
    if (primary == "ru") return enUiLanguage::kRussian;
    return enUiLanguage::kEnglishUk;
}

// The language the system's locale asks for: LC_ALL, else LC_MESSAGES, else LANG,
// the first one that is set and not empty.
inline enUiLanguage SystemUiLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return UiLanguageFromLocale(value);
    }
    return enUiLanguage::kEnglishUk;
}

namespace ui_language_detail {
inline thread_local bool selected = false;
inline thread_local enUiLanguage language = enUiLanguage::kEnglishUk;
}  // namespace ui_language_detail

// Sets the calling thread's language from the system's and returns it. Every thread
// that loads texts calls it first; other threads are not affected.
inline enUiLanguage SelectUiLanguage() {
    ui_language_detail::language = SystemUiLanguage();
    ui_language_detail::selected = true;
    return ui_language_detail::language;
}

// The calling thread's language; a thread that never selected one follows the system's.
inline enUiLanguage CurrentUiLanguage() {
    return ui_language_detail::selected ? ui_language_detail::language : SystemUiLanguage();
}

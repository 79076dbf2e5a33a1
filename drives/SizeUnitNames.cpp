/*
 * Maps a UI language to its table of five size unit names; German, French and Russian have their
 * own.
 */
#include "drives/SizeUnitNames.h"

namespace {

constexpr sSizeUnitNames kEnglish = {"bytes", "kB", "MB", "GB", "TB"};
constexpr sSizeUnitNames kGerman = {"Byte", "KB", "MB", "GB", "TB"};
constexpr sSizeUnitNames kFrench = {"octet", "Ko", "Mo", "Go", "To"};
constexpr sSizeUnitNames kRussian = {"байт", "КБ", "МБ", "ГБ", "ТБ"};

}  // namespace

const sSizeUnitNames& SizeUnitNames(enUiLanguage language) {
    switch (language) {
        case enUiLanguage::kGerman:
            return kGerman;
        case enUiLanguage::kFrench:
            return kFrench;
        case enUiLanguage::kRussian:
            return kRussian;
        // English UK leaves the switch and shares the English fallback with any value the switch
        // does not name.
        case enUiLanguage::kEnglishUk:
            break;
    }
    return kEnglish;
}

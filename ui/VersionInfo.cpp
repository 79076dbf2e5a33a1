/*
 * Answers lookups in the fixed version block by scanning a small key-to-value table that is built
 * on each call. The notice and the product name come from the string table in UK English.
 */
#include "ui/VersionInfo.h"

#include <string_view>

#include "common/UiLanguage.h"
#include "res/strings/StringTable.h"

namespace {

struct sVersionValue {
    const char* key;
    std::string_view value;
};

}  // namespace

void GetVersionValue(const QString& key, QString& out) {
    const sVersionValue values[] = {
        {"CompanyName", "the quovane developers"},
        {"FileDescription", "quovane utility executable"},
        {"FileVersion", kProductVersion},
        {"InternalName", "quovane"},
        {"LegalCopyright", strings::LoadString(strings::kNotice, enUiLanguage::kEnglishUk)},
        {"OriginalFilename", "quovane"},
        {"ProductName", strings::LoadString(strings::kProductName, enUiLanguage::kEnglishUk)},
        {"ProductVersion", kProductVersion},
    };
    for (const sVersionValue& entry : values) {
        // Keys compare case-sensitively, and an unknown key falls through the loop, leaving out
        // unchanged.
        if (key == QLatin1String(entry.key)) {
            out = QString::fromUtf8(entry.value.data(), static_cast<qsizetype>(entry.value.size()));
            return;
        }
    }
}

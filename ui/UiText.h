#pragma once
#include <QString>
#include <cstdint>
#include <string_view>

#include "res/strings/StringTable.h"

// Texts of the string table as Qt strings, in the calling thread's language.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString LoadText(uint32_t id) {
    return FromUtf8(strings::LoadString(id));
}

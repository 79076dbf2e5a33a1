#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/UiLanguage.h"

// The program's user-visible texts, by id, in the four languages. Both front ends load
// them from here, so the dialog and the terminal say the same thing.
namespace strings {

enum enStringId : uint32_t {
    kAboutMenuItem = 101,  // "&About ...": system menu item; About caption without "&" and "..."
    kIsoFileFilter = 102,  // file dialog filter, "description|pattern|...||"
    kUnitBytes = 103,      // 103 to 107: unit names of the size text
    kUnitKilo = 104,
    kUnitMega = 105,
    kUnitGiga = 106,
    kUnitTera = 107,
    kStop = 108,          // START/STOP while a job runs
    kConnectDrive = 109,  // no drive: list placeholder and START's message
    kSpecifyImage = 110,  // START without an image
    kJobSucceeded = 111,
    kAskOverwrite = 112,  // one %s: a path that exists
    kAskFormat = 113,     // two %s: the stick's root
    kAskFreeSpace = 114,  // two %s: required, available
    kCancelling = 116,
    kMissingFileOrDamagedImage = 117,
    kFormatFailed = 118,
    kUnknownError = 119,
    kErrorCode = 120,  // one 0x%08x: the result code
    kStart = 121,
    kProductName = 122,  // the main window's caption
    kWelcome = 123,
    kImagePathLabel = 124,
    kDriveListLabel = 125,
    kBrowse = 126,
    kNotice = 127,        // the About box's notice line
    kAccessDenied = 129,  // a failed job's text for 0x80000045: root rights refused, or no write
    kSearching = 137,
    kRecording = 138,
    kDescription = 139,
};

// The text of id in language; empty when the table has no such id.
std::string_view LoadString(uint32_t id, enUiLanguage language);

// The text of id in the calling thread's language (SelectUiLanguage).
inline std::string_view LoadString(uint32_t id) {
    return LoadString(id, CurrentUiLanguage());
}

// printf-style "%s" and "0x%08x" placeholders filled in order. Only those two forms occur
// in the table; the arguments are text, never format strings of their own.
std::string FormatString(std::string_view pattern, std::initializer_list<std::string_view> args);

// A 32-bit code as eight lower-case hexadecimal digits, for the "0x%08x" placeholder.
std::string HexCode(uint32_t code);

}  // namespace strings

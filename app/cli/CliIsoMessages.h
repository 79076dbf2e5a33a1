/*
 * Turns the image engine's failure codes into short reasons for the iso sub-commands to print.
 * OpenFailureText maps each enOpenFailure value to a sentence, and in two cases reopens the file
 * itself to tell apart causes that the code alone does not separate. ReadDamageText joins the
 * reader's damage bits into one list. WriteFailureText maps each enWriteFailure value. None of
 * them keeps state; each returns a new string.
 */
#pragma once
// The image engine's failure reasons in words, for the iso sub-commands.
#include <cstdint>
#include <string>

#include "common/Win32Error.h"
#include "iso9660/cIso9660.h"
#include "platform/cFd.h"

// Why the image at path did not open; mode is how the command opened it.
inline std::string OpenFailureText(enOpenFailure why, const char* path, platform::enOpenMode mode) {
    switch (why) {
        case enOpenFailure::kCannotOpen: {
            uint32_t error = 0;
            // A read-only probe that succeeds means the file exists and can be read, so the
            // failure came from the command's own mode: a read-only command reports an unreadable
            // file, while a read-write one (iso rebuild passes kReadWrite) reports that writing
            // was refused.
            if (platform::OpenFile(path, platform::enOpenMode::kRead, error)) {
                return mode == platform::enOpenMode::kRead ? "the file cannot be read"
                                                           : "it cannot be opened for writing";
            }
            // Otherwise the probe's system error code picks the reason, and both not-found codes
            // mean the path names nothing.
            if (error == win32::kFileNotFound || error == win32::kPathNotFound)
                return "no such file";
            if (error == win32::kAccessDenied) return "permission denied";
            // Any other error code gets the general read text.
            return "the file cannot be read";
        }
        case enOpenFailure::kNotWholeSectors: {
            uint32_t error = 0;
            // A zero-byte file also reaches this case and is named as empty. A size such as 5000
            // bytes (2 sectors and 904 bytes over), or a probe or size query that fails, gets the
            // sector text.
            const platform::cFd file = platform::OpenFile(path, platform::enOpenMode::kRead, error);
            uint64_t size = 0;
            if (file && platform::FileSizeOf(file, size) && size == 0) return "the file is empty";
            return "its size is not a whole number of 2048-byte sectors";
        }
        case enOpenFailure::kTooLarge:
            return "it is larger than an image of 2048-byte sectors can be";
        case enOpenFailure::kTooSmall:
            return "it is too small for an ISO 9660 volume (16 sectors or fewer)";
        case enOpenFailure::kBadDescriptor:
            return "no readable ISO 9660 volume descriptors (a sector from 16 on lacks \"CD001\")";
        case enOpenFailure::kBadVolume:
            return "its volume descriptor is damaged (blocks other than 2048 bytes, or a root "
                   "record that is too long)";
        case enOpenFailure::kBootCatalog:
            return "its El Torito boot catalog is not of the accepted form (one 80x86 "
                   "validation entry with no identification string) or lies outside the file";
        case enOpenFailure::kNoTerminator:
            return "no volume descriptor set terminator in sectors 16 to 23";
        case enOpenFailure::kNoPrimary:
            return "no primary volume descriptor before the terminator";
        case enOpenFailure::kOutOfMemory:
            return "out of memory";
        case enOpenFailure::kNone:
            break;
    }
    // kNone and any value outside the enum reach this generic text.
    return "no readable ISO 9660 volume descriptors";
}

// What the reader passed over, or "" when nothing was.
inline std::string ReadDamageText(uint32_t damage) {
    // Zero gives the empty string, which WarnOfDamage tests before it prints anything.
    if (damage == 0) return "";
    std::string text;
    // Each set bit adds its words, checked in a fixed order and joined with "; ". With kDamageLoop
    // and kDamageBadRecords set, the result is "folders that name themselves or an ancestor;
    // damaged records". Bits outside these five add nothing, so such a value still yields "".
    auto add = [&](uint32_t bit, const char* words) {
        if ((damage & bit) == 0) return;
        if (!text.empty()) text += "; ";
        text += words;
    };
    add(iso9660::kDamageTooDeep, "folders nested too deep");
    add(iso9660::kDamageTooMany, "more entries than the reader holds");
    add(iso9660::kDamageLoop, "folders that name themselves or an ancestor");
    add(iso9660::kDamageUnreadable, "folders that cannot be read");
    add(iso9660::kDamageBadRecords, "damaged records");
    return text;
}

// Why WriteImage refused or failed.
inline std::string WriteFailureText(enWriteFailure why) {
    switch (why) {
        case enWriteFailure::kNoImage:
            return "no image is open";
        case enWriteFailure::kDataOutsideImage:
            return "a file's data lies past the image's end";
        case enWriteFailure::kDiskFileChanged:
            return "a file to add is gone or shorter than when it was added";
        case enWriteFailure::kTooLarge:
            return "the rebuilt image or one of its tables would be too large";
        case enWriteFailure::kOutOfMemory:
            return "out of memory";
        case enWriteFailure::kWriteFailed:
            return "a read or write of the image failed";
        case enWriteFailure::kNone:
            break;
    }
    // kNone and values outside the enum get this general text.
    return "rewriting failed";
}

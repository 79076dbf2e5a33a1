/*
 * Parses the kernel's mountinfo and swaps listings into structs: each line is cut into
 * whitespace-separated fields, the wanted fields are picked by position, and their octal escapes
 * are decoded. ReadMountTable and ReadSwapAreas read the files whose paths SystemPaths gives, and
 * MountOnTop searches a parsed table for the mount that covers a given folder.
 */
#include "platform/MountTable.h"

#include <sstream>

#include "common/PathParts.h"
#include "platform/DeviceNumber.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

namespace platform {
namespace {

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t pos = 0;
    // Runs of spaces or tabs count as one separator, so no field is ever empty and leading or
    // trailing blanks yield nothing.
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > pos) fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

// The kernel writes space, tab, newline and backslash in paths as \ooo.
std::string DecodeOctalEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded: "my\040stick" becomes "my
        // stick"; any other backslash is kept as it is.
        if (text[i] == '\\' && i + 3 < text.size()) {
            unsigned value = 0;
            bool octal = true;
            for (size_t k = 1; k <= 3; ++k) {
                char c = text[i + k];
                if (c < '0' || c > '7') {
                    octal = false;
                    break;
                }
                value = value * 8 + static_cast<unsigned>(c - '0');
            }
            // Three octal digits can reach 511; values of 256 or more are copied literally.
            if (octal && value < 256) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

std::vector<sMountEntry> ParseMountInfo(std::string_view text) {
    std::vector<sMountEntry> entries;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::vector<std::string_view> fields = SplitFields(text.substr(pos, end - pos));
        // This steps past the newline; after a last line without one, pos passes the end and the
        // loop stops. Blank lines give no fields and are skipped below.
        pos = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-") ++separator;
        // The optional fields end at the first "-" from index 6 on. A line needs at least the six
        // fixed fields and a type after the separator, while source and super options may be
        // absent.
        if (fields.size() < 6 || separator + 1 >= fields.size()) continue;
        sMountEntry entry;
        if (!ParseDeviceNumber(fields[2], entry.major, entry.minor)) continue;
        entry.root = DecodeOctalEscapes(fields[3]);
        entry.mountPoint = DecodeOctalEscapes(fields[4]);
        entry.fsType = DecodeOctalEscapes(fields[separator + 1]);
        if (separator + 2 < fields.size()) entry.source = DecodeOctalEscapes(fields[separator + 2]);
        if (separator + 3 < fields.size())
            entry.superOptions = DecodeOctalEscapes(fields[separator + 3]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool ReadMountTable(std::vector<sMountEntry>& entries, uint32_t& error) {
    std::string text;
    if (!ReadWholeFile(MountInfoPath(), text, error)) return false;
    entries = ParseMountInfo(text);
    return true;
}

std::vector<sSwapArea> ReadSwapAreas() {
    std::vector<sSwapArea> areas;
    std::string text;
    uint32_t error = 0;
    if (!ReadWholeFile(SwapsPath(), text, error)) return areas;
    std::istringstream lines(text);
    std::string line;
    bool header = true;
    while (std::getline(lines, line)) {
        if (header) {  // "Filename Type Size Used Priority"
            header = false;
            continue;
        }
        std::vector<std::string_view> fields = SplitFields(line);
        if (fields.size() < 2) continue;
        // Only the first two columns, the path and its type, are kept.
        areas.push_back({DecodeOctalEscapes(fields[0]), fields[1] == "file"});
    }
    return areas;
}

const sMountEntry* MountOnTop(const std::vector<sMountEntry>& entries, std::string_view root) {
    const std::string_view mountPoint = WithoutTrailingSlash(root);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->mountPoint == mountPoint) return &*it;
    return nullptr;
}

}  // namespace platform

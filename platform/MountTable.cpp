#include "platform/MountTable.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/ErrnoToWin32.h"
#include "platform/SystemPaths.h"

namespace platform {
namespace {

// The kernel writes space, tab, newline and backslash in paths as \ooo.
std::string Unescape(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

std::vector<sMountEntry> ParseMountInfo(const std::string& text) {
    std::vector<sMountEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        std::string word;
        while (fields >> word) words.push_back(word);
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        if (words.size() < 7) continue;
        size_t dash = 6;
        while (dash < words.size() && words[dash] != "-") ++dash;
        if (dash + 2 >= words.size()) continue;
        entries.push_back({Unescape(words[4]), words[dash + 1], Unescape(words[dash + 2])});
    }
    return entries;
}

uint32_t ReadMountTable(std::vector<sMountEntry>& entries) {
    std::ifstream in(MountInfoPath());
    if (!in) return ErrnoToWin32(errno ? errno : ENOENT);
    std::stringstream text;
    text << in.rdbuf();
    entries = ParseMountInfo(text.str());
    return 0;
}

}  // namespace platform

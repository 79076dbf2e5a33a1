/*
 * Reads sysfs through paths joined to SysfsRoot(). Each filesystem call is passed a
 * std::error_code, so every failure becomes false or an empty result rather than an exception.
 */
#include "platform/Sysfs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

fs::path Absolute(const std::string& relPath) {
    return fs::path(SysfsRoot()) / relPath;
}

}  // namespace

bool ReadSysfsText(const std::string& relPath, std::string& text) {
    uint32_t error = 0;
    return ReadWholeFile(Absolute(relPath).string(), text, error);
}

bool ResolveSysfsPath(const std::string& relPath, std::string& resolved) {
    std::error_code error;
    fs::path root = fs::canonical(SysfsRoot(), error);
    if (error) return false;
    fs::path full = fs::canonical(Absolute(relPath), error);
    if (error) return false;
    // Both paths are canonical, so a result that starts with ".." means the links led outside the
    // root; "." is the root itself and becomes "".
    fs::path inside = full.lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..") return false;
    resolved = inside == "." ? std::string() : inside.generic_string();
    return true;
}

std::vector<std::string> ListSysfsDirectory(const std::string& relPath) {
    std::vector<std::string> names;
    std::error_code error;
    // An error at any step ends the listing quietly and keeps the names read so far, which are
    // then sorted.
    for (fs::directory_iterator it(Absolute(relPath), error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool SysfsEntryExists(const std::string& relPath) {
    std::error_code error;
    return fs::exists(Absolute(relPath), error);
}

}  // namespace platform

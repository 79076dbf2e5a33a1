#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// Everything below a folder, one entry a line, sorted: "path/" for a folder, "path size"
// for a file, "path -> target" for a link. Two listings compare a stick before and after.
inline std::string StickListing(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> lines;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            lines.push_back(name + " -> " + fs::read_symlink(it->path(), error).string());
        else if (it->is_directory())
            lines.push_back(name + "/");
        else
            lines.push_back(name + " " + std::to_string(it->file_size(error)));
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

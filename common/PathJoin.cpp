#include "common/PathJoin.h"

namespace {
bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}
}  // namespace

std::string PathJoin(std::string_view base, std::string_view tail) {
    size_t end = base.size();
    while (end > 0 && IsSeparator(base[end - 1])) --end;
    std::string joined(base.substr(0, end));

    size_t start = 0;
    while (start < tail.size() && IsSeparator(tail[start])) ++start;
    if (start == tail.size()) return joined;

    // The filesystem root "/" trims to "" and comes back here as the joining "/".
    joined += '/';
    joined.append(tail.substr(start));
    return joined;
}

std::string ToNarrow(std::string_view path) {
    return std::string(path);
}

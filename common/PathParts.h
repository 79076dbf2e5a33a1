#pragma once
#include <string_view>

// Pieces of "/"-separated paths, as views into the given text.

// The path without its trailing "/" characters; "/" itself stays as it is.
inline std::string_view WithoutTrailingSlash(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// The part after the last "/"; the whole text when it has none.
inline std::string_view LastComponent(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

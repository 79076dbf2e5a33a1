#pragma once
#include <string>
#include <string_view>

// Joins a drive or directory path and a relative tail with exactly one "/".
// Trailing separators of the base and leading separators of the tail are dropped;
// a tail made only of separators (or empty) leaves the trimmed base alone, so
// "/media/stick/" and "/media/stick" joined with "liveusb" give the same path.
// Both "/" and "\" count as separators on input; the join uses "/".
std::string PathJoin(std::string_view base, std::string_view tail);

// Converts a path for the image engine's 8-bit interfaces. Paths are UTF-8
// already, so this is the identity; it stays so that conversions sit where the
// design puts them. Unlike a shared buffer, the returned value is owned by the caller.
std::string ToNarrow(std::string_view path);

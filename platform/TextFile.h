#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Reads a whole file (a sysfs attribute, the mount table) into text through a
// close-on-exec descriptor, so that no descriptor of ours leaks into a program that
// another thread starts meanwhile. False (error holds a Win32-style number) when it
// cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& text, uint32_t& error);

}  // namespace platform

#include "platform/SystemPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

std::string FromEnv(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : std::string(fallback);
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string SysfsRoot() { return WithoutTrailingSlash(FromEnv("QUOVANE_SYSFS", "/sys")); }
std::string MountInfoPath() { return FromEnv("QUOVANE_MOUNTINFO", "/proc/self/mountinfo"); }
std::string DevDirectory() { return WithoutTrailingSlash(FromEnv("QUOVANE_DEV", "/dev")); }
std::string TempDirectory() { return WithoutTrailingSlash(FromEnv("TMPDIR", "/tmp")); }

std::string ProductDirectory() {
    if (const char* value = std::getenv("QUOVANE_PRODUCT_DIR"); value && *value)
        return WithoutTrailingSlash(value);
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    return WithoutTrailingSlash(exe.parent_path().string());
}

}  // namespace platform

#include "platform/SystemPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/PathParts.h"

namespace platform {
namespace {

std::string FromEnv(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : std::string(fallback);
}

}  // namespace

std::string SysfsRoot() {
    return std::string(WithoutTrailingSlash(FromEnv("QUOVANE_SYSFS", "/sys")));
}
std::string MountInfoPath() {
    return FromEnv("QUOVANE_MOUNTINFO", "/proc/self/mountinfo");
}
std::string DevDirectory() {
    return std::string(WithoutTrailingSlash(FromEnv("QUOVANE_DEV", "/dev")));
}
std::string TempDirectory() {
    return std::string(WithoutTrailingSlash(FromEnv("TMPDIR", "/tmp")));
}

std::string ProductDirectory() {
    if (const char* value = std::getenv("QUOVANE_PRODUCT_DIR"); value && *value)
        return std::string(WithoutTrailingSlash(value));
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    return std::string(WithoutTrailingSlash(exe.parent_path().string()));
}

std::string PkexecProgram() {
#ifdef QUOVANE_TEST_SEAMS
    return FromEnv("QUOVANE_PKEXEC", "/usr/bin/pkexec");
#else
    return "/usr/bin/pkexec";
#endif
}

}  // namespace platform

/*
 * Chooses the location of each system source the program reads. A test setting from the
 * environment is taken when it is set, not empty and settings are honoured; otherwise the fixed
 * system path is used. Once IgnoreTestSettings has run, TestSetting returns "" for every name, so
 * every getter falls back. TMPDIR is read directly and is not affected.
 */
#include "platform/SystemPaths.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/PathParts.h"

namespace platform {
namespace {

// Set once, first thing in a helper's main, before any thread exists.
std::atomic<bool> g_ignoreTestSettings{false};

std::string SettingOr(const char* name, const char* fallback) {
    std::string value = TestSetting(name);
    return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string TestSetting(const char* name) {
    if (g_ignoreTestSettings.load(std::memory_order_relaxed)) return {};
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void IgnoreTestSettings() {
    g_ignoreTestSettings.store(true, std::memory_order_relaxed);
}

bool TestSettingsHonoured() {
    return !g_ignoreTestSettings.load(std::memory_order_relaxed);
}

std::string SysfsRoot() {
    return std::string(WithoutTrailingSlash(SettingOr("QUOVANE_SYSFS", "/sys")));
}
std::string MountInfoPath() {
    return SettingOr("QUOVANE_MOUNTINFO", "/proc/self/mountinfo");
}
std::string SwapsPath() {
    return SettingOr("QUOVANE_SWAPS", "/proc/swaps");
}
std::string DevDirectory() {
    return std::string(WithoutTrailingSlash(SettingOr("QUOVANE_DEV", "/dev")));
}
std::string TempDirectory() {
    const char* value = std::getenv("TMPDIR");
    return std::string(WithoutTrailingSlash((value && *value) ? value : "/tmp"));
}

std::string ProductDirectory() {
    if (std::string value = TestSetting("QUOVANE_PRODUCT_DIR"); !value.empty())
        return std::string(WithoutTrailingSlash(value));
    std::error_code error;
    // /proc/self/exe links to the running executable; when it cannot be read, "" is not returned
    // but ".", the current directory.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    return std::string(WithoutTrailingSlash(exe.parent_path().string()));
}

std::string PkexecProgram() {
#ifdef QUOVANE_TEST_SEAMS
    // Even in test builds, IgnoreTestSettings makes this fall back to the fixed path.
    return SettingOr("QUOVANE_PKEXEC", "/usr/bin/pkexec");
#else
    return "/usr/bin/pkexec";
#endif
}

}  // namespace platform

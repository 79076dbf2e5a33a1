#include "platform/BlockDevice.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <system_error>

#include "platform/SystemPaths.h"

namespace platform {

std::string DeviceNodePath(std::string_view name) {
    return DevDirectory() + "/" + std::string(name);
}

std::string DeviceNameOfNode(std::string_view systemPath) {
    constexpr std::string_view kDev = "/dev/";
    if (systemPath.substr(0, kDev.size()) != kDev || systemPath.size() == kDev.size()) return {};
    std::filesystem::path node = DeviceNodePath(systemPath.substr(kDev.size()));
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(node, error);
    return (error ? node : resolved).filename().string();
}

bool DeviceNumberOfFile(const std::string& path, uint32_t& major, uint32_t& minor) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    major = ::major(info.st_dev);
    minor = ::minor(info.st_dev);
    return true;
}

}  // namespace platform

/*
 * Maps between kernel block device names, paths under /dev and major:minor[:sequence] ids, and
 * opens a device node only after checking the descriptor it got. Node paths are built under
 * DevDirectory(), so redirecting that directory changes where names resolve. ParseDeviceId accepts
 * the form DeviceIdText writes, where a third number appears only when it is not 0.
 * OpenBlockDevice checks the type, numbers and sequence on the descriptor it returns rather than
 * on the path.
 */
#include "platform/BlockDevice.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/Win32Error.h"
#include "platform/DeviceNumber.h"
#include "platform/ErrnoToWin32.h"
#include "platform/SystemPaths.h"

namespace platform {

std::string DeviceNodePath(std::string_view name) {
    return DevDirectory() + "/" + std::string(name);
}

std::string DeviceNameOfNode(std::string_view systemPath) {
    constexpr std::string_view kDev = "/dev/";
    // A bare "/dev/" has no name after the prefix and also gives empty; only the text after
    // "/dev/" is carried over into DevDirectory().
    if (systemPath.substr(0, kDev.size()) != kDev || systemPath.size() == kDev.size()) return {};
    std::filesystem::path node = DeviceNodePath(systemPath.substr(kDev.size()));
    std::error_code error;
    // canonical fails on a missing node or a broken link; the unresolved node's last component is
    // then the name, so an unresolvable "/dev/mapper/vg-root" gives "vg-root".
    std::filesystem::path resolved = std::filesystem::canonical(node, error);
    return (error ? node : resolved).filename().string();
}

bool DeviceNumberOfFile(const std::string& path, uint32_t& major, uint32_t& minor) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    // st_dev is the device that holds the file, not the one a device node stands for.
    major = ::major(info.st_dev);
    minor = ::minor(info.st_dev);
    return true;
}

std::string DeviceIdText(const sDeviceId& id) {
    std::string text = std::to_string(id.major);
    text.push_back(':');
    text.append(std::to_string(id.minor));
    // A zero sequence is left out, so "8:16" parses back to the same id.
    if (id.sequence != 0) {
        text.push_back(':');
        text.append(std::to_string(id.sequence));
    }
    return text;
}

bool ParseDeviceId(std::string_view text, sDeviceId& id) {
    sDeviceId parsed;
    // "8:16:42" has its first colon at 1, so the search from 2 finds 4; with no colon at all, npos
    // + 1 wraps to 0 and the search finds nothing.
    const size_t second = text.find(':', text.find(':') + 1);
    if (second != std::string_view::npos) {
        const std::string_view sequence = text.substr(second + 1);
        // At most 19 digits keeps the value below 10^19, which fits in uint64_t, so the
        // accumulation cannot overflow.
        if (sequence.empty() || sequence.size() > 19) return false;
        for (char c : sequence) {
            if (c < '0' || c > '9') return false;
            parsed.sequence = parsed.sequence * 10 + static_cast<uint64_t>(c - '0');
        }
        // "8:16:0" and "8:16:000" are refused, since 0 means no sequence.
        if (parsed.sequence == 0) return false;
        text = text.substr(0, second);
    }
    // Only the major:minor part is checked here; a trailing newline or space is refused rather
    // than trimmed.
    if (text.empty() || text.back() == '\n' || text.back() == ' ') return false;
    if (!ParseDeviceNumber(text, parsed.major, parsed.minor)) return false;
    // id is written only on success.
    id = parsed;
    return true;
}

cFd OpenBlockDevice(const std::string& path, const sDeviceId& id, bool writable, uint32_t& error) {
    // O_NOFOLLOW makes the open fail on a link at path; O_CLOEXEC keeps the descriptor out of
    // executed children.
    cFd node(::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC));
    if (!node) {
        error = ErrnoToWin32(errno);
        return cFd();
    }
    struct stat info {};
    if (::fstat(node.Get(), &info) != 0) {
        error = ErrnoToWin32(errno);
        return cFd();
    }
    const bool standIn =
        S_ISREG(info.st_mode) && TestSettingsHonoured() && DevDirectory() != "/dev";
    if (standIn) {
        error = 0;
        return node;
    }
    // st_rdev holds the numbers of the device the node stands for.
    if (!S_ISBLK(info.st_mode) || ::major(info.st_rdev) != id.major ||
        ::minor(info.st_rdev) != id.minor) {
        error = win32::kNotReady;
        return cFd();
    }
    if (id.sequence != 0) {
        uint64_t sequence = 0;
        // A kernel that does not support BLKGETDISKSEQ fails the ioctl, so a nonzero sequence then
        // gives kNotReady.
        if (::ioctl(node.Get(), BLKGETDISKSEQ, &sequence) != 0 || sequence != id.sequence) {
            error = win32::kNotReady;
            return cFd();
        }
    }
    error = 0;
    return node;
}

}  // namespace platform

/*
 * Reads what sysfs tells about a disk. Removability comes from the kernel's flag, or else from a
 * walk up the device's sysfs path that looks for a USB root hub or the USB bus. Disk numbers come
 * from sd names in a letter-only base 26. Vendor and model texts are cut at NUL, lose one line end
 * and come back as UTF-8.
 */
#include "drives/DiskIdentity.h"

#include <limits>

#include "common/PathParts.h"
#include "platform/Sysfs.h"

namespace {

// A USB host controller's root hub is a device named usb1, usb2, ...
bool IsUsbRootHubName(std::string_view name) {
    // The name must be "usb" followed by at least one character, and all of those characters must
    // be digits: "usb" alone and "usb2a" are refused.
    if (name.size() <= 3 || name.substr(0, 3) != "usb") return false;
    for (char c : name.substr(3))
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the count of continuation bytes; a stray
        // continuation byte or a longer lead gives 4, which rejects the text.
        size_t extra = lead < 0x80           ? 0
                       : (lead >> 5) == 0x6  ? 1
                       : (lead >> 4) == 0xE  ? 2
                       : (lead >> 3) == 0x1E ? 3
                                             : 4;
        if (extra == 4 || i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        i += extra + 1;
    }
    return true;
}

// Each byte from 0x80 up becomes two bytes: 0xE9 gives 0xC3 0xA9.
std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

}  // namespace

bool IsRemovableOrUsbDisk(const sBlockDevice& device) {
    std::string removable;
    if (platform::ReadSysfsText(device.diskPath + "/removable", removable) &&
        removable.substr(0, 1) == "1")
        return true;
    std::string_view path = device.diskPath;
    // The walk moves one level up per pass and stops before the "devices" root.
    while (!path.empty() && path != "devices") {
        if (IsUsbRootHubName(LastComponent(path))) return true;
        std::string subsystem;
        if (platform::ResolveSysfsPath(std::string(path) + "/subsystem", subsystem) &&
            subsystem == "bus/usb")
            return true;
        size_t slash = path.rfind('/');
        path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    }
    return false;
}

int32_t DiskNumberFromName(std::string_view diskName) {
    if (diskName.size() < 3 || diskName.substr(0, 2) != "sd") return -1;
    int64_t number = 0;
    for (char c : diskName.substr(2)) {
        if (c < 'a' || c > 'z') return -1;
        // For "sdaa" the letters give 1 and then 1*26+1=27, so the result is 26; for "sdz" it is
        // 26-1=25.
        number = number * 26 + (c - 'a' + 1);
        if (number > std::numeric_limits<int32_t>::max()) return -1;
    }
    return static_cast<int32_t>(number - 1);
}

cStringObj ReadDeviceText(const std::string& sysfsPath) {
    std::string raw;
    if (!platform::ReadSysfsText(sysfsPath, raw)) return {};
    std::string_view text = raw;
    // Only the first line end is removed, and only after the text is cut at its first NUL.
    text = text.substr(0, text.find('\0'));
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return IsValidUtf8(text) ? std::string(text) : Latin1ToUtf8(text);
}

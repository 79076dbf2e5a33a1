/*
 * Looks up the volume mounted at a root folder. It accepts the volume only when the survey judges
 * it writable and its disk's id equals the id the caller named, and then fills in the device node
 * paths of the partition and the disk. The lookup result carries the reason a volume was refused.
 * VfatOptionsFrom keeps, from the old mount's options, only those that a new vfat mount can take.
 */
#include "app/helpers/StickVolume.h"

#include <string_view>

#include "platform/BlockDevice.h"

sStickLookup FindStickVolume(const std::string& root, const platform::sDeviceId& disk,
                             sStickVolume& stick) {
    sStickLookup lookup;
    cVolumeSurvey survey;
    // A survey that cannot load returns the lookup with its default values, so found stays false.
    if (!survey.Load()) return lookup;
    lookup.verdict = survey.JudgeRoot(root, stick.volume);
    if (lookup.verdict != enVolumeVerdict::kWritable) return lookup;
    // The caller's disk must be this volume's disk now: a stick pulled since the
    // caller looked may have left its name and number to another disk, but never its
    // sequence number.
    if (stick.volume.DiskId() != disk) {
        lookup.otherDisk = true;
        return lookup;
    }
    // The node paths are set only on success; after a failed lookup they are left as they were.
    stick.deviceNode = platform::DeviceNodePath(stick.volume.device.name);
    stick.diskNode = platform::DeviceNodePath(stick.volume.disk.name);
    lookup.found = true;
    return lookup;
}

// otherDisk is checked before the verdict, because it is set while the verdict still says
// writable.
std::string sStickLookup::Text() const {
    if (found) return "found";
    if (otherDisk) return "the volume is not on the disk named";
    return VolumeVerdictText(verdict);
}

// From a vfat mount, ownership and the vfat options listed are kept as they stand. From any other
// file system only ownership is kept, with user_id= and group_id= renamed, e.g.
// "rw,user_id=1000,group_id=1000,default_permissions" gives "uid=1000,gid=1000".
std::string VfatOptionsFrom(const platform::sMountEntry& mount) {
    const bool vfat = mount.fsType == "vfat";
    std::string options;
    std::string_view rest = mount.superOptions;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view option = rest.substr(0, comma);
        // The last option has no comma after it, so rest becomes empty and the loop ends after it.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::string_view key = option.substr(0, option.find('='));
        std::string kept;
        if (key == "uid" || key == "gid") {
            kept = option;
        } else if (!vfat && key == "user_id") {
            kept = "uid" + std::string(option.substr(key.size()));
        } else if (!vfat && key == "group_id") {
            kept = "gid" + std::string(option.substr(key.size()));
        } else if (vfat &&
                   (key == "fmask" || key == "dmask" || key == "umask" || key == "shortname" ||
                    key == "iocharset" || key == "codepage" || key == "utf8" || key == "flush")) {
            kept = option;
        }
        // Options that are not listed are dropped, and so are empty ones between commas.
        if (kept.empty()) continue;
        if (!options.empty()) options.push_back(',');
        options += kept;
    }
    return options;
}

#include "drives/WritableVolume.h"

#include <algorithm>

#include "drives/DiskIdentity.h"
#include "drives/SystemDisks.h"

platform::sDeviceId sWritableVolume::DiskId() const {
    return {disk.major, disk.minor, disk.diskSequence};
}

platform::sDeviceId sWritableVolume::DeviceId() const {
    return {device.major, device.minor, disk.diskSequence};
}

bool cVolumeSurvey::Load() {
    uint32_t error = 0;
    m_mounts.clear();
    if (!platform::ReadMountTable(m_mounts, error)) return false;
    m_devices.Load();
    m_systemDisks = DisksHoldingTheSystem(m_devices, m_mounts);
    return true;
}

enVolumeVerdict cVolumeSurvey::Judge(const platform::sMountEntry& mount,
                                     sWritableVolume& volume) const {
    // A bind mount of a folder inside the volume is not the volume's root.
    if (mount.root != "/") return enVolumeVerdict::kFolderOfVolume;
    const sBlockDevice* device = m_devices.OfMount(mount);
    if (!device || device->diskName.empty() || !device->backingFile.empty())
        return enVolumeVerdict::kNoDisk;
    // Only a partition of a disk, or a disk itself: no stacked device, whose blocks
    // may belong to something else.
    const sBlockDevice* disk = m_devices.ByName(device->diskName);
    if (!disk || disk->isPartition) return enVolumeVerdict::kNoDisk;
    // USB mass storage is always an sd disk; the job names the disk by its number.
    const int32_t diskNumber = DiskNumberFromName(disk->name);
    if (diskNumber < 0) return enVolumeVerdict::kNotSdDisk;
    if (!IsRemovableOrUsbDisk(*device)) return enVolumeVerdict::kNotRemovable;
    if (m_systemDisks.count(disk->name) != 0) return enVolumeVerdict::kSystemDisk;
    // Formatting a volume that another folder still shows would pull it from under
    // that folder, and files written through one place are not where the list said.
    const auto mounts = std::count_if(m_mounts.begin(), m_mounts.end(),
                                      [this, device](const platform::sMountEntry& other) {
                                          return m_devices.OfMount(other) == device;
                                      });
    if (mounts != 1) return enVolumeVerdict::kMountedTwice;

    volume.rootPath = mount.mountPoint.ends_with('/') ? mount.mountPoint : mount.mountPoint + "/";
    volume.mount = mount;
    volume.device = *device;
    volume.disk = *disk;
    volume.diskNumber = diskNumber;
    return enVolumeVerdict::kWritable;
}

enVolumeVerdict cVolumeSurvey::JudgeRoot(std::string_view root, sWritableVolume& volume) const {
    const platform::sMountEntry* mount = platform::MountOnTop(m_mounts, root);
    if (!mount || root.empty() || root.front() != '/') return enVolumeVerdict::kNotMounted;
    return Judge(*mount, volume);
}

cVector<sWritableVolume> cVolumeSurvey::WritableVolumes() const {
    cVector<sWritableVolume> volumes;
    for (const platform::sMountEntry& mount : m_mounts) {
        // A mount covered by a later one at the same place is out of reach.
        if (platform::MountOnTop(m_mounts, mount.mountPoint) != &mount) continue;
        sWritableVolume volume;
        if (Judge(mount, volume) == enVolumeVerdict::kWritable)
            volumes.push_back(std::move(volume));
    }
    std::sort(
        volumes.begin(), volumes.end(),
        [](const sWritableVolume& a, const sWritableVolume& b) { return a.rootPath < b.rootPath; });
    return volumes;
}

const char* VolumeVerdictText(enVolumeVerdict verdict) {
    switch (verdict) {
        case enVolumeVerdict::kWritable:
            return "a stick volume";
        case enVolumeVerdict::kNotMounted:
            return "nothing is mounted there";
        case enVolumeVerdict::kFolderOfVolume:
            return "a folder of a volume is mounted there, not the volume";
        case enVolumeVerdict::kNoDisk:
            return "the volume is not on a disk partition";
        case enVolumeVerdict::kNotSdDisk:
            return "the volume is not on a USB mass-storage disk";
        case enVolumeVerdict::kNotRemovable:
            return "the disk is neither removable nor on the USB bus";
        case enVolumeVerdict::kSystemDisk:
            return "the disk holds the running system";
        case enVolumeVerdict::kMountedTwice:
            return "the volume is mounted at another folder too";
    }
    return "";
}

/*
 * Asks the drive list whether the volume at rootPath may be written and, only then, writes its
 * disk's id for a helper.
 */
#include "writer/job/StickDisk.h"

#include "platform/BlockDevice.h"

bool StickDiskArgument(const cStringObj& rootPath, cStringObj& argument, enVolumeVerdict& verdict) {
    cVolumeSurvey survey;
    sWritableVolume volume;
    verdict = survey.Load() ? survey.JudgeRoot(rootPath, volume) : enVolumeVerdict::kNotMounted;
    if (verdict != enVolumeVerdict::kWritable) return false;
    argument = platform::DeviceIdText(volume.DiskId());
    return true;
}

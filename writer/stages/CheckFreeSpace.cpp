/*
 * Checks that the drive has room for the image plus a fixed margin. While it does not, the user is
 * asked to free space and the drive is measured again, until it fits or the user declines.
 */
#include "platform/FileOps.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

namespace {
// Room for the small rebuilt image and the files that ship with the program.
constexpr uint64_t kFreeSpaceMargin = 1054993;
}  // namespace

uint32_t cBrisoltDiskMgrImpl::CheckFreeSpace(iBrisoltDiskMgr::UIProxy* proxy,
                                             const cStringObj& imageFile,
                                             const cStringObj& rootPath) {
    for (;;) {
        uint64_t size = 0;
        // An image whose size cannot be read counts as 0 bytes, so only the margin is required.
        if (platform::FileSize(imageFile, size) != 0) size = 0;
        const uint64_t required = size + kFreeSpaceMargin;
        uint64_t available = 0;
        if (platform::FreeSpace(rootPath, available) != 0) return kResultGeneral;
        if (available >= required) return kResultOk;
        if (!proxy || proxy->AskFreeSpace(required, available) != iBrisoltDiskMgr::kAnswerOk)
            return kResultCancelled;
    }
}
